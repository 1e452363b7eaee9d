#include "engine/rollback.h"

#include "base/dynamic_api.h"
#include "base/file_system.h"
#include "base/text.h"
#include "engine/file_backups.h"
#include "engine/file_copy.h"
#include "engine/fonts.h"
#include "engine/server_registration.h"
#include "engine/shared_dlls.h"
#include "records/companions.h"

namespace engine {

std::vector<BackupEntry> ParseBackupIndex(const std::wstring& text) {
    std::vector<BackupEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        const std::size_t to = base::FindNoCase(line, L"<TO>");
        if (to == std::wstring::npos) continue;
        std::wstring original = line.substr(to + 4);
        if (const std::size_t mark = base::FindNoCase(original, L"<64BIT>"); mark != std::wstring::npos)
            original.erase(mark);
        entries.push_back({line.substr(0, to), original});
    }
    return entries;
}

namespace {

void RemoveFolderQuietly(const std::wstring& folder) {
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(folder.c_str());
}

void RemoveInstalledFiles(session::Session& s) {
    for (auto line = s.UninstallFiles.rbegin(); line != s.UninstallFiles.rend(); ++line) {
        const UninstallLine entry = ParseUninstallLine(*line);
        if (entry.library) {
            // A shared library stays while other programs still count on it.
            if (UpdateSharedDllCount(s, entry.path, entry.is64 ? 64 : 32, -1, false) != 2) continue;
            ::SetFileAttributesW(entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.registered) {
                if (entry.is64) UnregisterServer64(s, entry.path);
                else UnregisterServer32(entry.path);
            }
        }
        base::DeleteFileQuietly(entry.path);
    }
}

// Puts every backed-up file of one backup kind back where it was.
void RestoreBackups(session::Session& s, const wchar_t* folderName, int& number) {
    if (number == 0) return;
    const std::wstring parent = base::JoinPath(s.InstallFolder, folderName);
    const std::wstring folder = base::JoinPath(parent, std::to_wstring(number));
    const std::wstring index = base::JoinPath(folder, kBackupIndexName);
    ::SetFileAttributesW(index.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (number == 1) ::SetFileAttributesW(parent.c_str(), FILE_ATTRIBUTE_NORMAL);
    bool everyOneBack = true;
    if (base::FileExistsPlain(index)) {
        std::vector<BackupEntry> entries;
        try {
            entries = ParseBackupIndex(s.files.GetContents(index, fileio::kCodePageAuto).text);
        } catch (const base::RuntimeError&) {
            everyOneBack = false;
        }
        for (const BackupEntry& entry : entries) {
            const std::wstring backup = base::JoinPath(folder, entry.backupName);
            bool back = false;
            try {
                ::SetFileAttributesW(entry.originalPath.c_str(), FILE_ATTRIBUTE_NORMAL);
                back = BestFileCopy(s, backup, entry.originalPath, false, false, -1, 0) &&
                       FileSize(backup) == FileSize(entry.originalPath);
            } catch (const base::RuntimeError&) {
            }
            if (back) base::DeleteFileQuietly(backup);
            else everyOneBack = false;
        }
    }
    if (!everyOneBack) return;  // what could not go back stays where the user can find it
    base::DeleteFileQuietly(index);
    RemoveFolderQuietly(folder);
    if (number == 1) RemoveFolderQuietly(parent);
    number = 0;
}

void RemoveRestorePoint(session::Session& s) {
    if (s.SkipRestorePoint || s.RestorePointSequence == 0) return;
    using RemoveFn = DWORD(WINAPI*)(DWORD);
    if (auto remove = base::ResolveSystem<RemoveFn>(L"srclient.dll", "SRRemoveRestorePoint"))
        remove(static_cast<DWORD>(s.RestorePointSequence));
    s.RestorePointSequence = 0;
}

}  // namespace

void RollBackInstallation(session::Session& s) {
    // Both indexes are written out first, so the restore reads every line.
    for (int* slot : {&s.OverwriteIndexSlot, &s.VersionedIndexSlot}) {
        try {
            s.files.Close(*slot);
        } catch (const base::RuntimeError&) {
        }
        *slot = 0;
    }
    RemoveInstalledFonts(s);
    RemoveInstalledFiles(s);
    if (!s.InstalledUninstaller.empty()) base::DeleteFileQuietly(s.InstalledUninstaller);
    // Replaced libraries come back too: a failed installation must not leave
    // a different version of a file the computer had before.
    RestoreBackups(s, kVersionedBackupsFolder, s.VersionedBackupFolder);
    for (auto folder = s.CreatedFolders.rbegin(); folder != s.CreatedFolders.rend(); ++folder)
        RemoveFolderQuietly(*folder);
    RestoreBackups(s, kOverwriteBackupsFolder, s.OverwriteBackupFolder);
    // Backup folders inside folders this run made are empty only now.
    for (auto folder = s.CreatedFolders.rbegin(); folder != s.CreatedFolders.rend(); ++folder)
        RemoveFolderQuietly(*folder);

    for (const wchar_t* name : {L"KVXTEMP.GIF", L"KVXAnimSupport.EXE", L"KVXIU.EXE", L"KVX-SetACL.exe"})
        base::DeleteFileQuietly(base::JoinPath(s.TempFolder, name));
    if (!s.UninstallerExeName.empty())
        base::DeleteFileQuietly(base::JoinPath(s.TempFolder, records::UninstallerTempName(s.UninstallerExeName)));
    if (!s.UserTempFolder.empty()) base::DeleteFileQuietly(base::JoinPath(s.UserTempFolder, L"KVX-SetACL.exe"));

    s.InUseFolderNumber = 0;
    RemoveRestorePoint(s);
}

}  // namespace engine
