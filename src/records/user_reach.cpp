/*
 * Decides whether a recorded journal change touches only places this user answers for. In the
 * registry these are HKEY_CURRENT_USER and the user's own HKEY_USERS subtree; for files, paths
 * outside the Windows folder and outside other users' profiles. OfThisUser gathers four strings
 * once: the Windows folder, the profiles parent, the user's own profile and the process SID. Holds
 * dispatches on the change kind to the path or registry check, and both read only those strings.
 */
#include "records/user_reach.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <vector>

#include "base/handles.h"
#include "base/path_text.h"
#include "base/text.h"
#include "journal/stored_forms.h"

namespace records {

namespace {

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH];
    return SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) ? std::wstring(path)
                                                                                          : std::wstring();
}

// Returns an empty SID on any failure. The first GetTokenInformation call only asks for the buffer
// size, and the converted string is copied before LocalFree releases it.
std::wstring OwnSid() {
    base::KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    LPWSTR text = nullptr;
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

}  // namespace

UserReach UserReach::OfThisUser() {
    const std::wstring profile = base::NormalisePath(ShellFolder(CSIDL_PROFILE));
    const std::size_t slash = profile.rfind(L'\\');
    // The profiles folder is the profile's parent, so "C:\Users\Name" gives "C:\Users". A profile
    // directly under a drive root has its slash at index 2 or less and gives no profiles folder,
    // which skips that check rather than covering the whole drive.
    return UserReach(ShellFolder(CSIDL_WINDOWS), slash != std::wstring::npos && slash > 2 ? profile.substr(0, slash) : L"",
                     profile, OwnSid());
}

UserReach::UserReach(std::wstring windowsFolder, std::wstring profilesFolder, std::wstring ownProfile, std::wstring ownSid)
    : windows_(std::move(windowsFolder)), profiles_(std::move(profilesFolder)), ownProfile_(std::move(ownProfile)),
      ownSid_(std::move(ownSid)) {}

// Order matters: the Windows folder is refused before the profiles rule, and inside the profiles
// folder only the user's own profile passes.
bool UserReach::HoldsPath(const std::wstring& path) const {
    if (path.empty()) return true;
    if (!windows_.empty() && base::PathIsInside(path, windows_)) return false;
    if (!profiles_.empty() && base::PathIsInside(path, profiles_))
        return !ownProfile_.empty() && base::PathIsInside(path, ownProfile_);
    return true;
}

bool UserReach::HoldsRegistryLine(const std::wstring& text) const {
    const auto line = journal::ParseUndoLine(text);
    // A line nobody can carry out changes nothing.
    if (!line) return true;
    if (line->hive == L"HKEY_CURRENT_USER") return true;
    // Without a known SID, no HKEY_USERS line can match, and other hives such as
    // HKEY_LOCAL_MACHINE are never held. The first subkey component must be the SID itself or the
    // SID followed by "_Classes".
    if (line->hive != L"HKEY_USERS" || ownSid_.empty()) return false;
    const std::wstring& key = line->subkey;
    const std::size_t end = key.find(L'\\');
    const std::wstring first = key.substr(0, end);
    return base::EqualsNoCase(first, ownSid_) || base::EqualsNoCase(first, ownSid_ + L"_Classes");
}

bool UserReach::Holds(const journal::Change& change) const {
    switch (change.kind) {
        case journal::ChangeKind::RegistryUndo: return HoldsRegistryLine(change.data);
        case journal::ChangeKind::TaskCreated: return true;
        case journal::ChangeKind::FileBackedUp:
        case journal::ChangeKind::FileSetAside:
        case journal::ChangeKind::FileCarried:
        // These changes record two places, and both must pass.
        case journal::ChangeKind::ReplacedAtRestart: return HoldsPath(change.path) && HoldsPath(change.data);
        case journal::ChangeKind::FolderCreated:
        case journal::ChangeKind::FileInstalled:
        case journal::ChangeKind::ExtraFile:
        case journal::ChangeKind::BackupIndex: return HoldsPath(change.path);
    }
    // Reached only for a kind the switch does not list, which counts as not held.
    return false;
}

}  // namespace records
