#include "prerequisites/redirection_switch.h"

#include "base/dynamic_api.h"

namespace prerequisites {

bool SetRedirectionOff(session::Session& s, bool off) {
    if (!s.os.OsIs64Bit || s.RedirectionOff == off) return true;
    if (off) {
        using DisableFn = BOOL(WINAPI*)(PVOID*);
        auto disable = base::ResolveSystem<DisableFn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
        PVOID cookie = nullptr;
        if (disable == nullptr || !disable(&cookie)) return false;
        s.RedirectionCookie = cookie;
        s.RedirectionOff = true;
        return true;
    }
    using RevertFn = BOOL(WINAPI*)(PVOID);
    auto revert = base::ResolveSystem<RevertFn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
    if (revert == nullptr || !revert(s.RedirectionCookie)) return false;
    s.RedirectionOff = false;
    return true;
}

}  // namespace prerequisites
