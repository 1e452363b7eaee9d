#include "base/dynamic_api.h"

#include <string>

namespace base {

std::wstring SystemLibraryPath(const wchar_t* dllName) {
    wchar_t folder[MAX_PATH];
    UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return dllName;
    std::wstring path(folder, n);
    path += L'\\';
    path += dllName;
    return path;
}

FARPROC ResolveSystemExport(const wchar_t* dllName, const char* functionName) {
    // Always by full path, never the module already loaded under the name:
    // that may be a DLL of the same name from another folder.  Kept loaded
    // for the life of the process, like the linked DLLs.
    const HMODULE module = ::LoadLibraryW(SystemLibraryPath(dllName).c_str());
    if (module == nullptr) return nullptr;
    return ::GetProcAddress(module, functionName);
}

void HardenDllSearch() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    constexpr DWORD kLoadLibrarySearchSystem32 = 0x00000800;
    if (auto setDefault = ResolveSystem<SetDefaultDllDirectoriesFn>(L"kernel32.dll",
                                                                     "SetDefaultDllDirectories")) {
        setDefault(kLoadLibrarySearchSystem32);
    }
    // Takes the current directory out of the search order (XP SP1 and later).
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
    if (auto setDir = ResolveSystem<SetDllDirectoryFn>(L"kernel32.dll", "SetDllDirectoryW")) {
        setDir(L"");
    }
}

}  // namespace base
