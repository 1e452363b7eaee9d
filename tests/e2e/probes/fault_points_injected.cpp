// The test build's fault points: the place named by the environment
// variable KVX_FAULT ("phase:<step>" or "file:<item>") fails as an
// unexpected error would; "kill:" before the place ends the process there at
// once, as the task manager or a power cut would.
#include <windows.h>

#include <string>

#include "base/errors.h"
#include "engine/fault_points.h"

namespace engine {

void CheckFaultPoint(FaultPoint where, int number) {
    wchar_t wanted[64] = {};
    if (::GetEnvironmentVariableW(L"KVX_FAULT", wanted, 64) == 0) return;
    const std::wstring here = (where == FaultPoint::AfterPhase ? L"phase:" : L"file:") + std::to_wstring(number);
    if (L"kill:" + here == wanted) ::TerminateProcess(::GetCurrentProcess(), 1);
    if (here == wanted) throw base::RuntimeError(999, L"FaultInjection", L"Failure injected at " + here);
}

}  // namespace engine
