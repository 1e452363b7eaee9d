// A small library with a version resource (PROBE_MAJOR.0.0.0) and a
// self-registration entry point that records which version registered.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\KVX Probe COM", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    const DWORD version = PROBE_MAJOR;
    ::RegSetValueExW(key, L"Registered", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), sizeof version);
    ::RegCloseKey(key);
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KVX Probe COM");
    return S_OK;
}
