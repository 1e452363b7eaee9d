#include "removal.h"

#include <windows.h>

#include "base/dynamic_api.h"
#include "base/errors.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "fileio/text_files.h"
#include "registry_undo.h"

namespace uninstaller {

namespace {

constexpr wchar_t kSharedDlls[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file recorded as 64-bit is reached with the file-system redirection of
// this 32-bit process off (on 64-bit Windows; elsewhere nothing changes).
class NativeFileView {
public:
    explicit NativeFileView(bool wanted) {
        using DisableFn = BOOL(WINAPI*)(PVOID*);
        static const auto disable = base::ResolveSystem<DisableFn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
        active_ = wanted && disable != nullptr && disable(&old_);
    }
    ~NativeFileView() {
        using RevertFn = BOOL(WINAPI*)(PVOID);
        static const auto revert = base::ResolveSystem<RevertFn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
        if (active_ && revert != nullptr) revert(old_);
    }
    NativeFileView(const NativeFileView&) = delete;
    NativeFileView& operator=(const NativeFileView&) = delete;

private:
    PVOID old_ = nullptr;
    bool active_ = false;
};

void RunAndWait(const std::wstring& commandLine, UninstallLog& log) {
    std::wstring text = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        log.Line(L"Could not start (Error #" + std::to_wstring(::GetLastError()) + L"): " + commandLine);
        return;
    }
    base::KernelHandle processHandle(process.hProcess);
    base::KernelHandle thread(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    log.Line(L"Ran (exit code " + std::to_wstring(code) + L"): " + commandLine);
}

// A shared library stays while other programs still count on it.
bool StillShared(const records::UninstallFileEntry& entry, UninstallLog& log) {
    const REGSAM view = entry.is64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    base::RegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | view, key.put()) !=
        ERROR_SUCCESS)
        return false;
    DWORD count = 0, size = sizeof count, type = 0;
    if (::RegQueryValueExW(key.get(), entry.path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return false;
    if (count > 1) {
        --count;
        ::RegSetValueExW(key.get(), entry.path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
        log.Line(L"Shared library kept (still used by " + std::to_wstring(count) + L" programs): " + entry.path);
        return true;
    }
    ::RegDeleteValueW(key.get(), entry.path.c_str());
    return false;
}

// A folder that still holds files waiting for the restart goes at the
// restart too: the delayed deletes run in the order they were registered,
// so its files are gone by the time the folder's turn comes.
void RemoveFolderIfEmpty(const std::wstring& folder, bool filesWaitForRestart, UninstallLog& log) {
    if (folder.empty() || !Exists(folder)) return;
    if (::RemoveDirectoryW(folder.c_str())) {
        log.Line(L"Folder removed: " + folder);
    } else if (filesWaitForRestart && ::MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        log.Line(L"Folder removed at the next restart when it is empty then: " + folder);
    } else {
        log.Line(L"Folder kept (not empty or in use): " + folder);
    }
}

bool IsOwnFile(const std::wstring& path, const std::wstring& ownPath) { return base::EqualsNoCase(path, ownPath); }

// A font the installation added is held by the system's font table until it
// is released; only then can its file go now rather than at the restart.
bool ReleaseFont(const std::wstring& path, UninstallLog& log) {
    wchar_t windows[MAX_PATH];
    const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || !base::EqualsNoCase(path.substr(0, slash), std::wstring(windows) + L"\\Fonts"))
        return false;
    if (!::RemoveFontResourceW(path.c_str())) return false;
    log.Line(L"Font released: " + path);
    return true;
}

// A file in use goes at the next restart: the removal still counts as done.
void Account(Removed removed, RemovalResult& result) {
    if (removed == Removed::AtRestart) result.restartNeeded = true;
    if (removed == Removed::Failed) result.succeeded = false;
}

bool IsKept(const records::InstalledRecord& record, const std::wstring& path) {
    for (const std::wstring& kept : record.keptFiles)
        if (base::EqualsNoCase(kept, path)) return true;
    return false;
}

// A line whose last name holds "*" or "?" stands for the files it matches
// in its folder (the program's log files, say, made after the installation).
bool IsPattern(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return path.find_first_of(L"*?", slash == std::wstring::npos ? 0 : slash) != std::wstring::npos;
}

std::vector<std::wstring> PatternMatches(const std::wstring& pattern) {
    std::vector<std::wstring> files;
    const std::wstring folder = pattern.substr(0, pattern.rfind(L'\\') + 1);
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return files;
}

// Files the installation overwrote go back where they were, once the
// installed ones are gone; the backup folder goes when nothing is left in it.
// A backup that cannot be put back stays where it is.
void RestoreOverwrittenFiles(const records::InstalledRecord& record, UninstallLog& log) {
    if (record.overwriteBackupFolder <= 0 || record.installedPath.empty()) return;
    const std::wstring parent = base::JoinPath(record.installedPath, L"OverwriteFileBackups");
    const std::wstring folder = base::JoinPath(parent, std::to_wstring(record.overwriteBackupFolder));
    const std::wstring index = base::JoinPath(folder, L"ovindex.dat");
    std::vector<records::BackupIndexLine> lines;
    try {
        fileio::TextFiles files;
        lines = records::ParseBackupIndex(files.GetContents(index, fileio::kCodePageAuto).text);
    } catch (const base::RuntimeError& error) {
        log.Line(L"Backup index could not be read (Error #" + std::to_wstring(error.number()) + L"): " + index);
        return;
    }
    bool allBack = true;
    for (const records::BackupIndexLine& line : lines) {
        const std::wstring backup = base::JoinPath(folder, line.backupName);
        // A file still there is one the installation keeps or one that could
        // not be removed: it is not replaced, and its backup stays.
        if (Exists(line.originalPath)) {
            log.Line(L"Not put back, a file is there; its backup stays: " + line.originalPath);
            allBack = false;
            continue;
        }
        if (::MoveFileExW(backup.c_str(), line.originalPath.c_str(), MOVEFILE_COPY_ALLOWED)) {
            log.Line(L"Put back from its backup: " + line.originalPath);
        } else {
            log.Line(L"Could not be put back from its backup (Error #" + std::to_wstring(::GetLastError()) + L"): " +
                     line.originalPath);
            allBack = false;
        }
    }
    if (!allBack) return;
    ::SetFileAttributesW(index.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(index.c_str());
    for (const std::wstring& emptied : {folder, parent}) {
        ::SetFileAttributesW(emptied.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::RemoveDirectoryW(emptied.c_str());
    }
}

}  // namespace

// A 32-bit process reaches the 64-bit tool through Sysnative.
void RegisterLibrary(const std::wstring& path, bool is64Bit, UninstallLog& log, bool unregister) {
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring tool = std::wstring(windows) + (is64Bit ? L"\\Sysnative" : L"\\System32") + L"\\regsvr32.exe";
    RunAndWait(L"\"" + tool + L"\"" + (unregister ? L" /u" : L"") + L" /s \"" + path + L"\"", log);
}

Removed RemoveFile(const std::wstring& path, UninstallLog& log) {
    if (!Exists(path)) return Removed::Now;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (::DeleteFileW(path.c_str())) {
        log.Line(L"File removed: " + path);
        return Removed::Now;
    }
    const DWORD error = ::GetLastError();
    if (::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        log.Line(L"File in use, removed at the next restart (Error #" + std::to_wstring(error) + L"): " + path);
        return Removed::AtRestart;
    }
    log.Line(L"File could not be removed (Error #" + std::to_wstring(error) + L"): " + path);
    return Removed::Failed;
}

RemovalResult RemoveInstallation(const records::InstalledRecord& record, const std::wstring& definitionPath,
                                 const std::wstring& ownPath, bool keepRegistry, UninstallLog& log) {
    RemovalResult result;
    for (const std::wstring& line : record.notHandled)
        log.Line(L"Left in place (account rights, scheduled tasks and permissions are not undone): " + line);
    for (const std::wstring& command : record.runPrograms) RunAndWait(command, log);

    bool ownFileListed = false;
    bool fontsReleased = false;
    for (const records::UninstallFileEntry& entry : record.files) {
        if (IsOwnFile(entry.path, ownPath)) {
            ownFileListed = true;
            continue;
        }
        if (IsKept(record, entry.path)) {
            log.Line(L"Kept, as the installation asks: " + entry.path);
            continue;
        }
        if (IsPattern(entry.path)) {
            NativeFileView view(entry.is64Bit);
            for (const std::wstring& match : PatternMatches(entry.path)) {
                if (IsOwnFile(match, ownPath)) ownFileListed = true;
                else if (IsKept(record, match)) log.Line(L"Kept, as the installation asks: " + match);
                else Account(RemoveFile(match, log), result);
            }
            continue;
        }
        bool present;
        {
            NativeFileView view(entry.is64Bit);
            present = Exists(entry.path);
        }
        if (entry.registered && present) {
            if (StillShared(entry, log)) continue;
            RegisterLibrary(entry.path, entry.is64Bit, log, true);
        }
        NativeFileView view(entry.is64Bit);
        if (present && ReleaseFont(entry.path, log)) fontsReleased = true;
        Account(RemoveFile(entry.path, log), result);
    }

    if (fontsReleased) {
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
    }
    RestoreOverwrittenFiles(record, log);

    if (keepRegistry) {
        log.Line(L"Registry section left alone (/NR)");
    } else {
        // The lines record the changes in the order they were made; undoing
        // them goes the other way, so a value deleted and then set again ends
        // with its old data, and a key comes back before its values.
        for (auto it = record.registryLines.rbegin(); it != record.registryLines.rend(); ++it) {
            const std::wstring& text = *it;
            const auto line = records::ParseUndoLine(text);
            if (!line) {
                log.Line(L"Registry line not understood: " + text);
                continue;
            }
            const long code = ApplyUndoLine(*line, record.mode64 != 0);
            log.Line((code == 0 ? std::wstring(L"Registry: ") : L"Registry failed (Error #" + std::to_wstring(code) + L"): ") + text);
        }
    }

    std::vector<std::wstring> folders = record.createdFolders;
    if (record.removeProgramFolder) folders.push_back(record.installedPath);
    folders.insert(folders.end(), record.parentFolders.begin(), record.parentFolders.end());
    for (const std::wstring& folder : folders) RemoveFolderIfEmpty(folder, result.restartNeeded, log);

    ::SetFileAttributesW(definitionPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::DeleteFileW(definitionPath.c_str())) {
        log.Line(L"Uninstall definition file could not be removed (Error #" + std::to_wstring(::GetLastError()) + L")");
        result.succeeded = false;
    }

    if (ownFileListed) {
        result.leftForCleanup.push_back(ownPath);
        for (const std::wstring& folder : folders)
            if (Exists(folder)) result.leftForCleanup.push_back(folder);
    }
    return result;
}

}  // namespace uninstaller
