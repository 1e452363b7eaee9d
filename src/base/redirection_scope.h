// Turns this 32-bit process's file-system redirection off for one scope on
// 64-bit Windows, so that a path in the system folder reaches the native
// one; elsewhere, or when not wanted, nothing changes.
#pragma once

#include <windows.h>

namespace base {

// Windows' two calls, resolved once; false where there is no redirection
// (32-bit Windows, XP before SP2) or Windows refused.
bool DisableRedirection(PVOID* cookie);
bool RevertRedirection(PVOID cookie);

// The redirection across the installation's steps, which turn it off and
// back on as each item needs: one switch, so every step can tell whether a
// path in the system folder now reaches the native one.
class RedirectionSwitch {
public:
    bool off() const { return off_; }
    // Turns it off (true) or back on (false), even when it already is.
    bool SetOff(bool off) {
        if (off ? !DisableRedirection(&cookie_) : !RevertRedirection(cookie_)) return false;
        off_ = off;
        return true;
    }

    // The same, leaving it alone when it already is so.
    bool Ensure(bool off) { return off_ == off || SetOff(off); }

private:
    PVOID cookie_ = nullptr;
    bool off_ = false;
};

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
