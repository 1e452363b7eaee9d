/*
 * Keeps a second run of the same package off the machine with a named global mutex, held in the
 * run state until the process ends. ClaimTheRun tries to own it, without waiting for an
 * interactive wizard and otherwise for up to 15 seconds; when another run holds it, a wizard looks
 * for that run's visible setup window and raises it, and the run stops with the already-running
 * exit code. HoldsTheRun makes a repeated claim do nothing.
 */
#include "engine/run_claim.h"

#include "base/exit_codes.h"
#include "base/notices.h"
#include "definition/program_settings.h"

namespace engine {

namespace {

// An unattended run started right after another (a deployment script that
// retries) gets this long for the first to end.
constexpr DWORD kUnattendedWaitMs = 15000;

bool TakeRunMutex(RunState& s, DWORD waitMs) {
    // Machine-wide, so that two users' sessions cannot install at once either.
    const std::wstring name = L"Global\\KVXSetupRun-" + definition::MakeProgramId(s.ProgramName);
    s.RunMutex.reset(::CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!s.RunMutex) return false;
    const DWORD result = ::WaitForSingleObject(s.RunMutex.get(), waitMs);
    // WAIT_ABANDONED means the last owner ended without releasing the mutex; ownership still
    // passes to this process.
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) return true;
    // On a timeout the handle is dropped, so HoldsTheRun stays false.
    s.RunMutex.reset();
    return false;
}

struct Search {
    const std::wstring* programName;
    HWND found = nullptr;
};

BOOL CALLBACK FindOtherRun(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // Windows of this process and hidden ones are passed over; returning TRUE keeps the
    // enumeration going, FALSE stops it at the match.
    if (process == ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
    wchar_t className[32] = L"";
    ::GetClassNameW(window, className, 32);
    // A class name longer than the buffer comes back cut and so never matches.
    if (std::wstring(className) != L"KVXSetupForm") return TRUE;
    wchar_t title[512] = L"";
    ::GetWindowTextW(window, title, 512);
    if (std::wstring(title).find(*search->programName) == std::wstring::npos) return TRUE;
    search->found = window;
    return FALSE;
}

bool BringOtherRunToFront(const RunState& s) {
    Search search{&s.ProgramName};
    ::EnumWindows(FindOtherRun, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return false;
    if (::IsIconic(search.found)) ::ShowWindow(search.found, SW_RESTORE);
    ::SetForegroundWindow(search.found);
    return true;
}

}  // namespace

void ClaimTheRun(RunState& s) {
    if (s.ProgramName.empty() || HoldsTheRun(s)) return;
    if (TakeRunMutex(s, s.RunMode == definition::RunMode::Wizard ? 0 : kUnattendedWaitMs)) return;
    if (s.RunMode == definition::RunMode::Wizard && BringOtherRunToFront(s)) s.notices.End(base::kExitAlreadyRunning);
    const std::wstring message = L"The setup of " + s.ProgramName +
                                 L" is already running. Wait until it has finished, then start this setup again.";
    base::Stop(s.notices, message, message, base::kExitAlreadyRunning);
}

bool HoldsTheRun(const RunState& s) { return static_cast<bool>(s.RunMutex); }

}  // namespace engine
