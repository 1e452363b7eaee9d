// A 64-bit self-registering library, built with the x86-64 compiler: its
// registration writes its class key (CLSID and in-process server path) where
// a 64-bit process writes it, and its unregistration removes it again.
#include <windows.h>

namespace {

constexpr wchar_t kClassKey[] = L"Software\\Classes\\CLSID\\{6F1D2A3B-4C5E-4F60-8A71-92B3C4D5E6F7}";
constexpr wchar_t kServerKey[] =
    L"Software\\Classes\\CLSID\\{6F1D2A3B-4C5E-4F60-8A71-92B3C4D5E6F7}\\InprocServer32";

HMODULE self = nullptr;

bool SetDefault(const wchar_t* keyPath, const wchar_t* text) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG rc = ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                     static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(self, path, MAX_PATH);
    return SetDefault(kClassKey, L"KVX Probe COM 64") && SetDefault(kServerKey, path) ? S_OK : E_FAIL;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kServerKey);
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kClassKey);
    return S_OK;
}
