/*
 * Answers per-user questions from the process's own environment and profile, or from the logged-on
 * user's when WorksAsLoggedOnUser holds. In the second case the answer is read under an
 * ImpersonationScope with s.UserToken. The token's environment comes from userenv functions
 * resolved at run time. BeginUserRegistryRoot and EndUserRegistryRoot must be called as a pair:
 * End closes only the handle Begin opened and ends only the impersonation Begin started.
 */
#include "engine/user_context.h"

#include <shlobj.h>

#include <vector>

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "base/path_text.h"
#include "base/text.h"
#include "fileio/file_checks.h"
#include "machine/shell_folders.h"
#include "engine/impersonation.h"
#include "engine/registry.h"
#include "engine/well_known_folders.h"

namespace engine {

namespace {

// The first call returns the size needed including the terminator, and zero when the variable is
// not set. A second result of size or more means the buffer was too small by then, and the answer
// is empty.
std::wstring EnvironmentVariable(const wchar_t* name) {
    DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::vector<wchar_t> buffer(size);
    DWORD n = ::GetEnvironmentVariableW(name, buffer.data(), size);
    return n == 0 || n >= size ? std::wstring() : std::wstring(buffer.data(), n);
}

// A variable of the environment the system builds for the token's user (the
// user's own variables over the machine's); empty when it cannot be built.
std::wstring TokenEnvironmentVariable(HANDLE token, const std::wstring& name) {
    using CreateFn = BOOL(WINAPI*)(LPVOID*, HANDLE, BOOL);
    using DestroyFn = BOOL(WINAPI*)(LPVOID);
    auto create = base::ResolveSystem<CreateFn>(L"userenv.dll", "CreateEnvironmentBlock");
    auto destroy = base::ResolveSystem<DestroyFn>(L"userenv.dll", "DestroyEnvironmentBlock");
    void* block = nullptr;
    // Nothing is read when either userenv function is missing or the block cannot be built. In
    // that case there is nothing to destroy.
    if (create == nullptr || destroy == nullptr || !create(&block, token, FALSE) || block == nullptr) return {};
    std::wstring value;
    // The block is a run of NUL-terminated "name=value" strings, ended by an empty string.
    for (const wchar_t* entry = static_cast<const wchar_t*>(block); *entry != L'\0';
         entry += std::wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // The search starts at 1, so an entry whose name begins with '=' keeps that '=' in its
        // name. The first case-insensitive match wins.
        const std::size_t equals = text.find(L'=', 1);
        if (equals != std::wstring_view::npos && base::EqualsNoCase(text.substr(0, equals), name)) {
            value = std::wstring(text.substr(equals + 1));
            break;
        }
    }
    // Reached on both the found and not-found paths, so each block built is destroyed.
    destroy(block);
    return value;
}

}  // namespace

bool WorksAsLoggedOnUser(const RunState& s) { return s.ImpersonateUser && s.UserToken != nullptr; }

std::wstring OwnEnvironment(const std::wstring& name) { return EnvironmentVariable(name.c_str()); }

std::wstring ProcessAccountName() {
    // secur32 is loaded from the system folder only when asked; it is not
    // worth a static import for one name.
    using Fn = BOOLEAN(WINAPI*)(int format, LPWSTR name, PULONG size);
    constexpr int kNameSamCompatible = 2;
    if (auto api = base::ResolveSystem<Fn>(L"secur32.dll", "GetUserNameExW")) {
        wchar_t buffer[512];
        ULONG size = 512;
        // On success size counts the characters without the terminator. A failure, or a missing
        // function, falls back to USERDOMAIN\USERNAME.
        if (api(kNameSamCompatible, buffer, &size) && size > 0 && size < 512)
            return std::wstring(buffer, size);
    }
    return EnvironmentVariable(L"USERDOMAIN") + L"\\" + EnvironmentVariable(L"USERNAME");
}

std::wstring LoggedOnUserName(RunState& s) { return s.LoggedOnUserName; }

std::wstring LoggedOnUserEnvironment(RunState& s, const std::wstring& name) {
    if (!WorksAsLoggedOnUser(s)) return EnvironmentVariable(name.c_str());
    ImpersonationScope asUser(s);
    return TokenEnvironmentVariable(s.UserToken, name);
}

std::wstring LoggedOnUserSpecialFolder(RunState& s, int csidl) {
    if (!WorksAsLoggedOnUser(s)) return machine::SpecialFolder(csidl);
    ImpersonationScope asUser(s);
    // A path is left empty when SHGetFolderPathW fails, and the function then returns empty.
    wchar_t path[MAX_PATH] = L"";
    // The common (all-users) folders ignore the token; the user's own are
    // the logged-on user's.
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, s.UserToken, SHGFP_TYPE_CURRENT, path))) return {};
    return base::WithoutTrailingBackslash(path);
}

void KeepLoggedOnUserToken(RunState& s, HANDLE primaryToken, const std::wstring& profileFolder) {
    // The previous token is closed before it is replaced, because the session owns each token it
    // keeps.
    if (s.UserToken != nullptr) ::CloseHandle(s.UserToken);
    s.UserToken = primaryToken;
    s.UserProfileWritable = fileio::WriteTest(profileFolder, fileio::WriteTestMode::File, false);
    // The user's temporary folder is taken from TMP, then TEMP, and stays empty when neither can
    // be read.
    std::wstring temp = TokenEnvironmentVariable(primaryToken, L"TMP");
    if (temp.empty()) temp = TokenEnvironmentVariable(primaryToken, L"TEMP");
    s.UserTempFolder = base::WithoutTrailingBackslash(temp);
}

UserRegistryRoot BeginUserRegistryRoot(RunState& s, HKEY root) {
    UserRegistryRoot hive{root};
    // Only HKEY_CURRENT_USER is redirected, and only while the run works as the logged-on user.
    // Any other root is returned with opened and impersonating both false.
    if (root != HKEY_CURRENT_USER || !WorksAsLoggedOnUser(s)) return hive;
    // An impersonation that is already running leaves hive.impersonating false, so End keeps that
    // outer impersonation going.
    if (!s.Impersonating) {
        if (s.InstallPhaseActive) s.log.WriteEvent(L" - Starting Impersonation");
        StartImpersonation(s);
        hive.impersonating = s.Impersonating;
    }
    HKEY user = nullptr;
    // RegOpenCurrentUser opens the hive of the user the thread impersonates. If it fails, root
    // stays HKEY_CURRENT_USER and nothing is closed later.
    if (::RegOpenCurrentUser(MAXIMUM_ALLOWED, &user) == ERROR_SUCCESS) {
        hive.root = user;
        hive.opened = true;
    }
    return hive;
}

void EndUserRegistryRoot(RunState& s, const UserRegistryRoot& hive) {
    if (hive.opened) ::RegCloseKey(hive.root);
    // Impersonation is ended only when this pair started it and it is still running.
    if (!hive.impersonating || !s.Impersonating) return;
    if (s.InstallPhaseActive) s.log.WriteEvent(L" - Ending Impersonation");
    EndImpersonation(s);
}

std::optional<std::wstring> ReadRegistryText(RunState& s, HKEY root, const std::wstring& key,
                                             const std::wstring& valueName) {
    const RegistryValue value = ReadValue(s, root, key, valueName);
    if (!value.read()) return std::nullopt;
    return value.text;
}

}  // namespace engine
