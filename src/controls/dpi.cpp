/*
 * Asks Windows for per-screen resolution awareness and reads a window's resolution, resolving each
 * function from its system DLL at run time, so a Windows that lacks one still starts and the call
 * simply does nothing or returns 0. The per-window calls keep their resolved pointers in function
 * statics, looked up on the first call only.
 */
#include "controls/dpi.h"

#include "base/dynamic_api.h"

namespace controls {

namespace {

// The values of the newer headers' DPI_AWARENESS_CONTEXT and
// PROCESS_DPI_AWARENESS, and the dialog and control behaviour flags.
const auto kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kDialogDisableAll = 0x0001;
constexpr int kControlDisableFontUpdate = 0x0001, kControlDisableRelayout = 0x0002;

using BehaviourFn = BOOL(WINAPI*)(HWND, int, int);

}  // namespace

void BecomeDpiAware() {
    // Each call fails harmlessly when the manifest has already set the
    // awareness; the first that Windows has decides.
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    // The calls go from newest to oldest, and the first that succeeds ends the search; a missing
    // function or a failure falls through to the next.
    if (auto setContext = base::ResolveSystem<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        if (setContext(kPerMonitorAwareV2)) return;
    }
    using SetAwarenessFn = HRESULT(WINAPI*)(int);
    if (auto setAwareness = base::ResolveSystem<SetAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
        if (SUCCEEDED(setAwareness(kProcessPerMonitorDpiAware))) return;
    }
    using SetAwareFn = BOOL(WINAPI*)();
    if (auto setAware = base::ResolveSystem<SetAwareFn>(L"user32.dll", "SetProcessDPIAware")) setAware();
}

int WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = base::ResolveSystem<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    return getDpi ? static_cast<int>(getDpi(window)) : 0;
}

void KeepOwnDialogLayout(HWND dialog) {
    static const auto behaviour = base::ResolveSystem<BehaviourFn>(L"user32.dll", "SetDialogDpiChangeBehavior");
    // The flags serve as mask and as value alike: the named bits are set and no other behaviour
    // bits change.
    if (behaviour) behaviour(dialog, kDialogDisableAll, kDialogDisableAll);
}

void KeepOwnControlLayout(HWND control) {
    static const auto behaviour =
        base::ResolveSystem<BehaviourFn>(L"user32.dll", "SetDialogControlDpiChangeBehavior");
    constexpr int kOwn = kControlDisableFontUpdate | kControlDisableRelayout;
    if (behaviour) behaviour(control, kOwn, kOwn);
}

}  // namespace controls
