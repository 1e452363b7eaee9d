#include "removal.h"

#include <windows.h>

#include "base/handles.h"
#include "base/text.h"
#include "registry_undo.h"

namespace uninstaller {

namespace {

constexpr wchar_t kSharedDlls[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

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
    for (const records::UninstallFileEntry& entry : record.files) {
        if (IsOwnFile(entry.path, ownPath)) {
            ownFileListed = true;
            continue;
        }
        if (entry.registered && Exists(entry.path)) {
            if (StillShared(entry, log)) continue;
            RegisterLibrary(entry.path, entry.is64Bit, log, true);
        }
        switch (RemoveFile(entry.path, log)) {
            case Removed::Now: break;
            case Removed::AtRestart: result.restartNeeded = true; break;
            case Removed::Failed: result.succeeded = false; break;
        }
    }

    if (keepRegistry) {
        log.Line(L"Registry section left alone (/NR)");
    } else {
        for (const std::wstring& text : record.registryLines) {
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
