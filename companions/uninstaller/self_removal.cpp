#include "self_removal.h"

#include "base/file_system.h"
#include "base/handles.h"

namespace uninstaller {

bool StartCleanupCopy(const std::wstring& ownPath, const std::vector<std::wstring>& paths, HANDLE inheritableMutex) {
    const std::wstring temp = base::TempFolder();
    if (temp.empty()) return false;
    const std::wstring copy = temp + L"\\KVXUn-" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    if (!::CopyFileW(ownPath.c_str(), copy.c_str(), FALSE)) return false;
    std::wstring commandLine = L"\"" + copy + L"\" /KVXCLEANUP:" + std::to_wstring(::GetCurrentProcessId());
    for (const std::wstring& path : paths) commandLine += L" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, inheritableMutex != nullptr, 0, nullptr,
                          temp.c_str(), &startup, &process)) {
        ::DeleteFileW(copy.c_str());
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

namespace {

// The copy cannot delete its own file either.  The command processor that
// every Windows has waits a few seconds for the copy to end (ping is the
// sleep that XP's command processor has) and deletes it; only when it
// cannot be started does the file wait for the next restart.
void DeleteOwnFileAfterExit() {
    wchar_t own[MAX_PATH];
    if (::GetModuleFileNameW(nullptr, own, MAX_PATH) == 0) return;
    wchar_t system[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        const std::wstring shell = std::wstring(system) + L"\\cmd.exe";
        const std::wstring file = L"\"" + std::wstring(own) + L"\"";
        const std::wstring wait = L"ping -n 3 127.0.0.1 >nul";
        std::wstring commandLine = L"\"" + shell + L"\" /c " + wait + L" & del /f /q " + file + L" & if exist " + file +
                                   L" (" + wait + L" & del /f /q " + file + L")";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // Nothing inherited: whoever waits for the uninstall mutex must not
        // wait for this.
        if (::CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             system, &startup, &process)) {
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
            return;
        }
    }
    ::MoveFileExW(own, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

void RunCleanup(unsigned long processId, const std::vector<std::wstring>& paths) {
    // As long as the uninstaller runs: its last message may stay on the
    // screen for any time before the user answers it.
    base::KernelHandle parent(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    if (parent) ::WaitForSingleObject(parent.get(), INFINITE);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::wstring& path = paths[i];
        if (i == 0) {
            // The installed uninstaller may stay locked for a moment after
            // its process ended.
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            for (int attempt = 0; attempt < 50 && !::DeleteFileW(path.c_str()); ++attempt) ::Sleep(100);
            if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
                ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        } else {
            ::RemoveDirectoryW(path.c_str());
        }
    }
    DeleteOwnFileAfterExit();
}

}  // namespace uninstaller
