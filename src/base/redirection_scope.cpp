#include "base/redirection_scope.h"

#include "base/dynamic_api.h"

namespace base {

NativeFileSystemScope::NativeFileSystemScope(bool wanted) {
    using DisableFn = BOOL(WINAPI*)(PVOID*);
    static const auto disable = ResolveSystem<DisableFn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
    active_ = wanted && disable != nullptr && disable(&old_);
}

NativeFileSystemScope::~NativeFileSystemScope() {
    using RevertFn = BOOL(WINAPI*)(PVOID);
    static const auto revert = ResolveSystem<RevertFn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
    if (active_ && revert != nullptr) revert(old_);
}

}  // namespace base
