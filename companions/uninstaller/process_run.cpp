/*
 * Starts a command line, waits with no timeout until the process ends, and returns its exit code;
 * both handles are closed on return.
 */
#include "process_run.h"

#include "base/handles.h"

namespace uninstaller {

std::optional<DWORD> RunAndWaitForExit(std::wstring commandLine, DWORD flags) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The command line is taken by value because CreateProcessW may write into this buffer.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                          &process))
        return std::nullopt;
    base::KernelHandle processHandle(process.hProcess);
    base::KernelHandle thread(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return code;
}

}  // namespace uninstaller
