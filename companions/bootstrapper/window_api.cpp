/*
 * Fills one WindowApi table by looking up each user32 and gdi32 function by name. It does this
 * once and hands the table out only when every lookup succeeded, so callers get either all the
 * functions or a null pointer.
 */
#include "window_api.h"

#include <type_traits>

#include "base/dynamic_api.h"

namespace bundle {

namespace {

bool Load(WindowApi& api) {
    bool all = true;
    // Each lookup takes the pointer's type from the field it fills, so a field and the function it
    // is resolved to cannot disagree.
    const auto resolve = [&all](auto& function, const wchar_t* dll, const char* name) {
        function = base::ResolveSystem<std::remove_reference_t<decltype(function)>>(dll, name);
        // Later functions are still looked up after a miss; the flag only records that one is
        // missing.
        all = all && function != nullptr;
    };
#define BUNDLE_USER(name) resolve(api.name, L"user32.dll", #name)
#define BUNDLE_GDI(name) resolve(api.name, L"gdi32.dll", #name)
    BUNDLE_USER(AdjustWindowRectEx);
    BUNDLE_USER(BeginPaint);
    BUNDLE_USER(CreateWindowExW);
    BUNDLE_USER(DefWindowProcW);
    BUNDLE_USER(DestroyWindow);
    BUNDLE_USER(DispatchMessageW);
    BUNDLE_USER(DrawEdge);
    BUNDLE_USER(DrawTextW);
    BUNDLE_USER(EndPaint);
    BUNDLE_USER(FillRect);
    BUNDLE_USER(GetClientRect);
    BUNDLE_USER(GetSysColorBrush);
    BUNDLE_USER(GetSystemMetrics);
    BUNDLE_USER(GetWindowLongW);
    BUNDLE_USER(InflateRect);
    BUNDLE_USER(InvalidateRect);
    BUNDLE_USER(LoadCursorW);
    BUNDLE_USER(LoadIconW);
    BUNDLE_USER(MessageBoxW);
    BUNDLE_USER(PeekMessageW);
    BUNDLE_USER(RegisterClassW);
    BUNDLE_USER(SetWindowLongW);
    BUNDLE_USER(ShowWindow);
    BUNDLE_USER(TranslateMessage);
    BUNDLE_USER(UpdateWindow);
    BUNDLE_GDI(GetStockObject);
    BUNDLE_GDI(SelectObject);
    BUNDLE_GDI(SetBkMode);
#undef BUNDLE_USER
#undef BUNDLE_GDI
    return all;
}

}  // namespace

const WindowApi* WindowFunctions() {
    static WindowApi api{};
    // The static initialiser runs Load a single time, and a failed load stays failed: every later
    // call returns null without retrying.
    static const bool loaded = Load(api);
    return loaded ? &api : nullptr;
}

}  // namespace bundle
