/*
 * Wraps the two WOW64 redirection calls, each resolved once into a function-local static.
 * NativeFileSystemScope turns redirection off in its constructor and restores it in its
 * destructor.
 */
#include "base/redirection_scope.h"

#include "base/dynamic_api.h"

namespace base {

bool DisableRedirection(PVOID* cookie) {
    using DisableFn = BOOL(WINAPI*)(PVOID*);
    static const auto disable = ResolveSystem<DisableFn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
    return disable != nullptr && disable(cookie);
}

bool RevertRedirection(PVOID cookie) {
    using RevertFn = BOOL(WINAPI*)(PVOID);
    static const auto revert = ResolveSystem<RevertFn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
    return revert != nullptr && revert(cookie);
}

// active_ is true only when redirection was wanted and really turned off, so the destructor
// reverts only what this scope changed.
NativeFileSystemScope::NativeFileSystemScope(bool wanted) { active_ = wanted && DisableRedirection(&old_); }

NativeFileSystemScope::~NativeFileSystemScope() {
    if (active_) RevertRedirection(old_);
}

}  // namespace base
