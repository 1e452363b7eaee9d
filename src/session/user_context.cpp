/*
 * Answers questions about the account the process runs under: its SAM-compatible name, its
 * environment variables, its special folders and its registry values as text. The account name
 * comes from GetUserNameExW, resolved from secur32 when first asked, and falls back to the
 * environment. The LoggedOnUser functions ignore the session and give the process's own answers.
 * BeginUserRegistryRoot hands the root back unchanged, and EndUserRegistryRoot closes a root only
 * when it is flagged as opened.
 */
#include "session/user_context.h"

#include <vector>

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "definition/well_known_folders.h"

namespace session {

namespace {

// The first call asks for the size including the terminator; the second returns the characters
// copied without it. For example, "C:\Temp" gives a size of 8 and then 7. Zero, or a value that
// grew between the calls, gives an empty string.
std::wstring EnvironmentVariable(const wchar_t* name) {
    DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::vector<wchar_t> buffer(size);
    DWORD n = ::GetEnvironmentVariableW(name, buffer.data(), size);
    return n == 0 || n >= size ? std::wstring() : std::wstring(buffer.data(), n);
}

}  // namespace

std::wstring ProcessAccountName() {
    // secur32 is loaded from the system folder only when asked; it is not
    // worth a static import for one name.
    using Fn = BOOLEAN(WINAPI*)(int format, LPWSTR name, PULONG size);
    constexpr int kNameSamCompatible = 2;
    if (auto api = base::ResolveSystem<Fn>(L"secur32.dll", "GetUserNameExW")) {
        wchar_t buffer[512];
        ULONG size = 512;
        // On success size holds the characters without the terminator, so an answer of 511
        // characters or fewer fits in the buffer.
        if (api(kNameSamCompatible, buffer, &size) && size > 0 && size < 512)
            return std::wstring(buffer, size);
    }
    // When both variables are unset, this gives a lone backslash.
    return EnvironmentVariable(L"USERDOMAIN") + L"\\" + EnvironmentVariable(L"USERNAME");
}

std::wstring LoggedOnUserName(Session&) { return ProcessAccountName(); }

std::wstring LoggedOnUserEnvironment(Session&, const std::wstring& name) {
    return EnvironmentVariable(name.c_str());
}

std::wstring LoggedOnUserSpecialFolder(Session&, int csidl) { return definition::SpecialFolder(csidl); }

// The root is passed on as it is, with opened and impersonating both false, so ending it does
// nothing.
UserRegistryRoot BeginUserRegistryRoot(Session&, HKEY root) { return UserRegistryRoot{root}; }

void EndUserRegistryRoot(Session&, const UserRegistryRoot& hive) {
    if (hive.opened) ::RegCloseKey(hive.root);
}

std::optional<std::wstring> ReadRegistryText(Session& s, HKEY root, const std::wstring& key,
                                             const std::wstring& valueName) {
    base::RegKey opened;
    if (::RegOpenKeyExW(root, key.c_str(), 0, s.RegistryAccess.read, opened.put()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(opened.get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The DWORD is read as a signed number, so 0xFFFFFFFF gives "-1".
    if (type == REG_DWORD) {
        DWORD value = 0;
        size = sizeof value;
        if (::RegQueryValueExW(opened.get(), valueName.c_str(), nullptr, &type,
                               reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return std::nullopt;
        return std::to_wstring(static_cast<std::int32_t>(value));
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // Room for a terminator the stored data may lack.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    // A stored 10 bytes gives 6 zeroed characters, and only 10 bytes are offered, so the last
    // character stays a terminator. A value that grew since the first query makes this read fail.
    size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    if (::RegQueryValueExW(opened.get(), valueName.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    return std::wstring(buffer.data());
}

}  // namespace session
