#include "records/record_origin.h"

#include <aclapi.h>
#include <sddl.h>

#include "base/path_text.h"

namespace records {

namespace {

// Rights that let their holder change what a record says: write or append
// to the file, delete it, or rewrite the object's rights or owner.
constexpr ACCESS_MASK kFileChangeRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// In a folder: delete (and so replace) what it holds, or the folder itself
// (a folder renamed away and made again holds anything).  Adding a file or a
// folder beside the record changes nothing the uninstaller reads.
constexpr ACCESS_MASK kFolderChangeRights =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !::ConvertSidToStringSidW(sid, &text)) return {};
    std::wstring result(text);
    ::LocalFree(text);
    return result;
}

// Administrators, the system, and the installer service that owns Windows'
// own folders.
bool IsAdministrative(const std::wstring& sid) {
    return sid == L"S-1-5-32-544" || sid == L"S-1-5-18" ||
           sid == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
}

// A drive's root ("C:\") or a share's ("\\server\share"): the last folder
// whose rights matter.
bool IsRoot(const std::wstring& path) {
    if (path.size() <= 3) return true;
    if (!path.starts_with(L"\\\\")) return false;
    const std::size_t server = path.find(L'\\', 2);
    return server == std::wstring::npos || path.find(L'\\', server + 1) == std::wstring::npos;
}

}  // namespace

bool OnlyAdministratorsCanChange(PSECURITY_DESCRIPTOR descriptor, bool isFolder) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!descriptor || !::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) return false;
    // The owner may always rewrite the rights, whatever they say.
    if (!IsAdministrative(SidText(owner))) return false;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl) return false;
    const ACCESS_MASK rights = isFolder ? kFolderChangeRights : kFileChangeRights;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!::GetAce(dacl, i, &raw)) return false;
        const auto* header = static_cast<const ACE_HEADER*>(raw);
        // Only passed on to what is made inside: no right on this object.
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        // A denial can only take rights away.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
            continue;
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
        if (!(ace->Mask & rights)) continue;
        const std::wstring sid = SidText(const_cast<DWORD*>(&ace->SidStart));
        // CREATOR OWNER on the object itself grants nobody anything; OWNER
        // RIGHTS grants the owner, checked above.
        if (sid == L"S-1-3-0" || sid == L"S-1-3-4" || IsAdministrative(sid)) continue;
        return false;
    }
    return true;
}

bool LiesWhereOnlyAdministratorsWrite(const std::wstring& path) {
    const std::wstring full = base::NormalisePath(path);
    if (!base::IsFullPath(full)) return false;
    bool isFolder = false;
    for (std::wstring object = full;;) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const DWORD error = ::GetNamedSecurityInfoW(object.c_str(), SE_FILE_OBJECT,
                                                    OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                                    nullptr, nullptr, nullptr, &descriptor);
        if (error != ERROR_SUCCESS) return false;
        const bool onlyAdministrators = OnlyAdministratorsCanChange(descriptor, isFolder);
        ::LocalFree(descriptor);
        if (!onlyAdministrators) return false;
        if (IsRoot(object)) return true;
        const std::size_t slash = object.rfind(L'\\');
        object = slash == 2 ? object.substr(0, 3) : object.substr(0, slash);
        isFolder = true;
    }
}

RecordOrigin FindRecordOrigin(const std::wstring& recordPath) {
    RecordOrigin origin;
    std::optional<RecordEntry> entry;
    origin.entryCheck = CheckRecord(recordPath, &entry);
    origin.entryIsUsers = entry && entry->root == HKEY_CURRENT_USER;
    origin.administratorsOnly = LiesWhereOnlyAdministratorsWrite(recordPath);
    return origin;
}

}  // namespace records
