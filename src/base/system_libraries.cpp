#include "base/system_libraries.h"

#include "base/dynamic_api.h"

namespace base {

namespace {

template <typename Fn>
Fn Version(const char* name) {
    return ResolveSystem<Fn>(L"version.dll", name);
}

template <typename Fn>
Fn Multimedia(const char* name) {
    return ResolveSystem<Fn>(L"winmm.dll", name);
}

// The manifest asks for the common controls version 6, a side-by-side
// assembly: the bare name then resolves through the activation context to
// the system's assembly store, and the controls get the visual styles.  A
// bare name without that redirection would search the program's folder
// first, so then the system folder's copy is named by full path.
HMODULE CommonControls() {
    static HMODULE module = [] {
        ACTCTX_SECTION_KEYED_DATA redirection{};
        redirection.cbSize = sizeof redirection;
        if (::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                       &redirection))
            return ::LoadLibraryW(L"comctl32.dll");
        return ::LoadLibraryW(SystemLibraryPath(L"comctl32.dll").c_str());
    }();
    return module;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
    using Fn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    static const Fn call = Version<Fn>("GetFileVersionInfoSizeW");
    return call != nullptr ? call(file, handle) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data) {
    using Fn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    static const Fn call = Version<Fn>("GetFileVersionInfoW");
    return call != nullptr && call(file, handle, size, data);
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
    using Fn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    static const Fn call = Version<Fn>("VerQueryValueW");
    return call != nullptr && call(block, subBlock, buffer, length);
}

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags) {
    using Fn = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    static const Fn call = Multimedia<Fn>("PlaySoundW");
    return call != nullptr && call(sound, module, flags);
}

MCIERROR mciSendStringW(LPCWSTR command, LPWSTR returnText, UINT returnLength, HWND callback) {
    using Fn = MCIERROR(WINAPI*)(LPCWSTR, LPWSTR, UINT, HWND);
    static const Fn call = Multimedia<Fn>("mciSendStringW");
    return call != nullptr ? call(command, returnText, returnLength, callback) : MCIERR_CANNOT_LOAD_DRIVER;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
    using Fn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const HMODULE module = CommonControls();
    if (module == nullptr) return FALSE;
    const auto call = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, "InitCommonControlsEx")));
    return call != nullptr && call(classes);
}

}  // namespace base
