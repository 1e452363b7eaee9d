// Turns this 32-bit process's file-system redirection off for one scope on
// 64-bit Windows, so that a path in the system folder reaches the native
// one; elsewhere, or when not wanted, nothing changes.
#pragma once

#include <windows.h>

namespace base {

class NativeFileSystemScope {
public:
    explicit NativeFileSystemScope(bool wanted);
    ~NativeFileSystemScope();
    NativeFileSystemScope(const NativeFileSystemScope&) = delete;
    NativeFileSystemScope& operator=(const NativeFileSystemScope&) = delete;
    bool active() const { return active_; }

private:
    PVOID old_ = nullptr;
    bool active_ = false;
};

}  // namespace base
