#include "engine/redirection.h"

#include "base/dynamic_api.h"

namespace engine {

namespace {

using DisableFn = BOOL(WINAPI*)(PVOID*);
using RevertFn = BOOL(WINAPI*)(PVOID);

}  // namespace

bool RedirectionApplies(const session::Session& s) { return s.InstallAs64Bit && s.os.OsIs64Bit; }

void TurnRedirectionOff(session::Session& s, bool again) {
    if (!RedirectionApplies(s)) return;
    s.log.WriteEvent(again ? L" - DISABLE 64-BIT File Redirection (again)"
                                    : L" - DISABLE 64-BIT File Redirection");
    auto disable = base::ResolveSystem<DisableFn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
    PVOID old = nullptr;
    if (disable != nullptr && disable(&old)) {
        s.RedirectionCookie = old;
        s.RedirectionOff = true;
        s.log.WriteEvent(L" - 64-BIT File Redirection disabled");
    } else {
        s.log.WriteEvent(L" - ERROR: Redirection NOT disabled - this is going to be a serious problem...");
    }
}

void TurnRedirectionOn(session::Session& s) {
    if (!RedirectionApplies(s)) return;
    s.log.WriteEvent(L" - RE-ENABLE 64-BIT File Redirection");
    auto revert = base::ResolveSystem<RevertFn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
    if (revert != nullptr && revert(s.RedirectionCookie)) {
        s.RedirectionOff = false;
        s.log.WriteEvent(L" - 64-BIT File Redirection re-enabled");
    } else {
        s.log.WriteEvent(L" - ERROR: Redirection NOT re-enabled - this could cause problems...");
    }
}

}  // namespace engine
