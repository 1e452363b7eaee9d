// The test build's fault points: the place named by the environment
// variable KVX_FAULT ("phase:<step>", "file:<item>" or "upgrade:<point>") fails as an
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
    const wchar_t* kind = where == FaultPoint::AfterPhase ? L"phase:" : where == FaultPoint::AfterFileItem ? L"file:" : L"upgrade:";
    const std::wstring here = kind + std::to_wstring(number);
    if (L"kill:" + here == wanted) ::TerminateProcess(::GetCurrentProcess(), 1);
    if (here == wanted) throw base::RuntimeError(999, L"FaultInjection", L"Failure injected at " + here);
}

}  // namespace engine
