// The test build's removal fault points: "kill:undo:<n>" (after the n-th
// change undone), "kill:record" (the record deleted, the entry not yet) or
// "kill:patchline" (a patch's removal line out of its program's record, the
// entry's digest not yet stored) in KVX_FAULT ends the process there at
// once, as the task manager or a power cut would.
#include <windows.h>

#include <string>

#include "removal_fault_points.h"

namespace uninstaller {

void CheckRemovalFaultPoint(RemovalFaultPoint where, int number) {
    wchar_t wanted[64] = {};
    if (::GetEnvironmentVariableW(L"KVX_FAULT", wanted, 64) == 0) return;
    const std::wstring here = where == RemovalFaultPoint::AfterChange     ? L"kill:undo:" + std::to_wstring(number)
                              : where == RemovalFaultPoint::RecordDeleted ? std::wstring(L"kill:record")
                                                                          : std::wstring(L"kill:patchline");
    if (here == wanted) ::TerminateProcess(::GetCurrentProcess(), 1);
}

}  // namespace uninstaller
