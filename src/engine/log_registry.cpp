#include "engine/log_registry.h"

#include "base/handles.h"

namespace engine {

void SetLastInstallLogPath(const RunState& s, const std::wstring& path) {
    if (!s.BuilderPresent) return;
    // The key is the tool's own: it is opened, never created.
    base::RegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVX SETUP", 0,
                        KEY_SET_VALUE | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return;
    ::RegSetValueExW(key.get(), L"LastInstallLogPath", 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(path.c_str()),
                     static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

}  // namespace engine
