#include "engine/run_program.h"

#include "base/handles.h"
#include "session/log.h"

namespace engine {

namespace {

void PumpPendingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

std::optional<DWORD> RunAndWait(session::Session& s, const std::wstring& program,
                                const std::wstring& arguments) {
    // A child program may take the machine down with it (or never return):
    // the log is written out before it starts.
    session::FlushLogQuietly(s);
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &si, &pi))
        return std::nullopt;
    base::KernelHandle process(pi.hProcess);
    base::KernelHandle thread(pi.hThread);
    HANDLE waitOn = process.get();
    while (::MsgWaitForMultipleObjects(1, &waitOn, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        PumpPendingMessages();
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    return code;
}

void ReleaseMediumIntegrityLauncher(session::Session&) {}

}  // namespace engine
