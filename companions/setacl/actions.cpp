/*
 * Carries out one parsed setacl command on files or registry keys: setting, granting, denying or
 * revoking an access or audit entry, changing the owner or group, listing or backing up security
 * as SDDL, and restoring it from such a backup. RunCommand dispatches on the action. The changing
 * and listing actions hand a per-object lambda to WalkObjects, while Restore goes through its
 * backup file line by line itself. Each action logs changes and failures to the OutputLog and
 * switches on the privileges it needs through Privilege for its own duration.
 */
#include "actions.h"

#include <sddl.h>

#include <vector>

#include "base/handles.h"
#include "base/text.h"
#include "exit_codes.h"
#include "objects.h"

namespace setacl {

namespace {

// What the owner of a user profile has: everything but changing the
// permissions and the owner.
constexpr ACCESS_MASK kNotSecurity = ~static_cast<ACCESS_MASK>(WRITE_DAC | WRITE_OWNER);

// The access mask a permission word stands for, by object type; nothing for
// a word without meaning for that type.
std::optional<ACCESS_MASK> MaskOf(const std::wstring& word, ObjectType type) {
    // Registry keys get no execute or traverse right here, so read_ex is plain KEY_READ and
    // list_folder has no meaning for them.
    if (type == ObjectType::Registry) {
        if (word == L"full") return KEY_ALL_ACCESS;
        if (word == L"profile") return KEY_ALL_ACCESS & kNotSecurity;
        if (word == L"read" || word == L"read_ex") return KEY_READ;
        if (word == L"write") return KEY_WRITE;
        if (word == L"change") return KEY_READ | KEY_WRITE | DELETE;
        return std::nullopt;
    }
    if (word == L"full") return FILE_ALL_ACCESS;
    if (word == L"profile") return FILE_ALL_ACCESS & kNotSecurity;
    if (word == L"read") return FILE_GENERIC_READ;
    if (word == L"read_ex") return FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
    if (word == L"write") return FILE_GENERIC_WRITE;
    // change is read, write and execute plus DELETE. It leaves out WRITE_DAC and WRITE_OWNER,
    // which full includes.
    if (word == L"change") return FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
    if (word == L"list_folder") return FILE_GENERIC_READ | FILE_TRAVERSE;
    return std::nullopt;
}

// Lets ApplyAce tell "full" apart from every other mask: only an exact full mask keeps
// READ_CONTROL and SYNCHRONIZE in a deny entry.
ACCESS_MASK FullMask(ObjectType type) { return type == ObjectType::Registry ? KEY_ALL_ACCESS : FILE_ALL_ACCESS; }

// A process privilege switched on for the scope of one command.
class Privilege {
public:
    explicit Privilege(const wchar_t* name) {
        HANDLE token = nullptr;
        // If the token cannot be opened or the name cannot be looked up, enabled_ stays false and
        // Disable later has nothing to undo.
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
        token_.reset(token);
        if (!::LookupPrivilegeValueW(nullptr, name, &luid_)) return;
        TOKEN_PRIVILEGES change{1, {{luid_, SE_PRIVILEGE_ENABLED}}};
        // AdjustTokenPrivileges can succeed and still leave the privilege off, so the last error
        // must also be ERROR_SUCCESS.
        enabled_ = ::AdjustTokenPrivileges(token_.get(), FALSE, &change, 0, nullptr, nullptr) &&
                   ::GetLastError() == ERROR_SUCCESS;
    }
    bool enabled() const { return enabled_; }
    // Back off again; false when that failed.
    bool Disable() {
        if (!enabled_) return true;
        // The flag is cleared before the call, so a second Disable does nothing even when the
        // first one failed.
        enabled_ = false;
        TOKEN_PRIVILEGES change{1, {{luid_, 0}}};
        return ::AdjustTokenPrivileges(token_.get(), FALSE, &change, 0, nullptr, nullptr) &&
               ::GetLastError() == ERROR_SUCCESS;
    }

private:
    base::KernelHandle token_;
    LUID luid_{};
    bool enabled_ = false;
};

// Frees a buffer returned by the security functions when the scope ends, on every return path.
struct LocalMemory {
    void* p = nullptr;
    ~LocalMemory() {
        if (p) ::LocalFree(p);
    }
};

std::optional<std::vector<BYTE>> SidOf(const Trustee& trustee, OutputLog& log) {
    if (trustee.sid) {
        PSID sid = nullptr;
        // A string SID is converted and then copied into a vector, so the buffer the conversion
        // allocated can be freed right here.
        if (!::ConvertStringSidToSidW(trustee.name.c_str(), &sid)) {
            log.Failure(L"not a SID: " + trustee.name, ::GetLastError());
            return std::nullopt;
        }
        LocalMemory owner{sid};
        const BYTE* bytes = static_cast<const BYTE*>(sid);
        return std::vector<BYTE>(bytes, bytes + ::GetLengthSid(sid));
    }
    // SECURITY_MAX_SID_SIZE holds any SID, and the vector is shrunk to the real length afterwards.
    // A domain name longer than the 256-character buffer makes the lookup fail.
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD sidSize = static_cast<DWORD>(sid.size());
    wchar_t domain[256];
    DWORD domainSize = 256;
    SID_NAME_USE use;
    if (!::LookupAccountNameW(nullptr, trustee.name.c_str(), sid.data(), &sidSize, domain, &domainSize, &use)) {
        log.Failure(L"no account named " + trustee.name, ::GetLastError());
        return std::nullopt;
    }
    sid.resize(sidSize);
    return sid;
}

int ReadFailure(OutputLog& log, const SecurityObject& object, DWORD rc) {
    log.Failure(L"reading the security of " + object.given, rc);
    return kSecurityNotRead;
}

int SetFailure(OutputLog& log, const SecurityObject& object, DWORD rc) {
    log.Failure(L"setting the security of " + object.given, rc);
    // Access denied while setting gives kSecurityNotRead, the same code as a failed read. Any
    // other failure gives kObjectNotSet.
    return rc == ERROR_ACCESS_DENIED ? kSecurityNotRead : kObjectNotSet;
}

DWORD SetSecurity(const SecurityObject& object, SECURITY_INFORMATION info, PSID owner, PSID group, PACL dacl,
                  PACL sacl) {
    // Copied because SetNamedSecurityInfoW takes a non-const name.
    std::wstring name = object.apiName;
    return ::SetNamedSecurityInfoW(name.data(), object.seType, info, owner, group, dacl, sacl);
}

int ApplyAce(const Command& c, const SecurityObject& object, const std::vector<BYTE>& sid, ACCESS_MASK mask,
             OutputLog& log) {
    const SECURITY_INFORMATION info = c.ace.sacl ? SACL_SECURITY_INFORMATION : DACL_SECURITY_INFORMATION;
    PACL dacl = nullptr, sacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // Only the list being changed is read: the SACL for audit modes, the DACL otherwise. Both
    // pointers point into sd.
    const DWORD read = ::GetNamedSecurityInfoW(object.apiName.c_str(), object.seType, info, nullptr, nullptr,
                                               c.ace.sacl ? nullptr : &dacl, c.ace.sacl ? &sacl : nullptr, &sd);
    if (read != ERROR_SUCCESS) return ReadFailure(log, object, read);
    LocalMemory sdMemory{sd};

    EXPLICIT_ACCESSW entry{};
    // Revoke removes the trustee's entries, so it carries no rights.
    entry.grfAccessPermissions = c.ace.mode == AceMode::Revoke ? 0 : mask;
    // The generic write rights carry the right to read the security and to
    // wait on the object: denying those with them would lock out even the
    // restore of this very change.  Only "full" denies everything.
    if (c.ace.mode == AceMode::Deny && mask != FullMask(c.type)) entry.grfAccessPermissions &= ~(READ_CONTROL | SYNCHRONIZE);
    switch (c.ace.mode) {
        case AceMode::Set: entry.grfAccessMode = SET_ACCESS; break;
        case AceMode::Grant: entry.grfAccessMode = GRANT_ACCESS; break;
        case AceMode::Deny: entry.grfAccessMode = DENY_ACCESS; break;
        case AceMode::Revoke: entry.grfAccessMode = REVOKE_ACCESS; break;
        case AceMode::AuditSuccess: entry.grfAccessMode = SET_AUDIT_SUCCESS; break;
        case AceMode::AuditFailure: entry.grfAccessMode = SET_AUDIT_FAILURE; break;
    }
    // An entry on a folder or key reaches what lies below it, as one made
    // in the folder's or key's permission dialog does.
    entry.grfInheritance = !object.container ? NO_INHERITANCE
                           : object.seType == SE_REGISTRY_KEY ? CONTAINER_INHERIT_ACE
                                                               : SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    // With TRUSTEE_IS_SID the SID's bytes go in ptstrName. The vector must outlive the
    // SetEntriesInAclW call.
    entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(const_cast<BYTE*>(sid.data()));
    PACL changed = nullptr;
    // Builds a new list from the old one plus this entry. The old list lives inside sd, which
    // sdMemory frees after the new one is written.
    const DWORD merge = ::SetEntriesInAclW(1, &entry, c.ace.sacl ? sacl : dacl, &changed);
    if (merge != ERROR_SUCCESS) {
        log.Failure(L"building the new list for " + object.given, merge);
        return kPermissionInvalid;
    }
    LocalMemory aclMemory{changed};
    // Only the changed list is written. info names just the DACL or just the SACL, so the owner
    // and group stay as they are.
    const DWORD set = SetSecurity(object, info, nullptr, nullptr, c.ace.sacl ? nullptr : changed,
                                  c.ace.sacl ? changed : nullptr);
    if (set != ERROR_SUCCESS) return SetFailure(log, object, set);
    log.Line(L"Changed: " + object.given);
    return kSuccess;
}

int ChangeAces(const Command& c, OutputLog& log) {
    ACCESS_MASK mask = 0;
    // The permission words are OR-ed together; for example, read and write on a file give
    // FILE_GENERIC_READ | FILE_GENERIC_WRITE. An unknown word stops the command before any object
    // is touched.
    for (const std::wstring& word : c.ace.permissions) {
        const auto bits = MaskOf(word, c.type);
        if (!bits) {
            log.Line(L"ERROR: the permission " + word + L" has no meaning for this kind of object");
            return kPermissionInvalid;
        }
        mask |= *bits;
    }
    const auto sid = SidOf(c.ace.trustee, log);
    if (!sid) return kTrusteeNotFound;
    // The audit privilege is tried for every entry command but required only for SACL changes; a
    // DACL change goes ahead without it.
    Privilege security(SE_SECURITY_NAME);
    if (c.ace.sacl && !security.enabled()) {
        log.Line(L"ERROR: the privilege to change audit entries could not be enabled");
        return kPrivilegeNotEnabled;
    }
    const int code = WalkObjects(c.object, c.type, c.recursion,
                                 [&](const SecurityObject& object) { return ApplyAce(c, object, *sid, mask, log); });
    // Failing to switch the privilege off is reported only when nothing else failed, so an earlier
    // error's code wins.
    if (!security.Disable() && code == kSuccess) return kPrivilegeNotDisabled;
    return code;
}

int ChangeOwnerOrGroup(const Command& c, OutputLog& log) {
    const auto sid = SidOf(c.owner, log);
    if (!sid) return kTrusteeNotFound;
    // Giving an object to another account than oneself needs these.
    Privilege restore(SE_RESTORE_NAME), take(SE_TAKE_OWNERSHIP_NAME);
    PSID account = const_cast<BYTE*>(sid->data());
    const bool owner = c.action == Action::SetOwner;
    return WalkObjects(c.object, c.type, c.recursion, [&](const SecurityObject& object) {
        const DWORD set = SetSecurity(object, owner ? OWNER_SECURITY_INFORMATION : GROUP_SECURITY_INFORMATION,
                                      owner ? account : nullptr, owner ? nullptr : account, nullptr, nullptr);
        if (set != ERROR_SUCCESS) return SetFailure(log, object, set);
        log.Line(L"Changed: " + object.given);
        return static_cast<int>(kSuccess);
    });
}

// Maps the parts the command asked for to the flags GetNamedSecurityInfoW and the SDDL conversion
// take.
SECURITY_INFORMATION InfoOf(const Parts& parts) {
    SECURITY_INFORMATION info = 0;
    if (parts.dacl) info |= DACL_SECURITY_INFORMATION;
    if (parts.sacl) info |= SACL_SECURITY_INFORMATION;
    if (parts.owner) info |= OWNER_SECURITY_INFORMATION;
    if (parts.group) info |= GROUP_SECURITY_INFORMATION;
    return info;
}

// A backup is one line per object: kind, name and its security as SDDL,
// separated by tabs, in a UTF-16 file with its mark.
bool WriteBackup(const std::wstring& path, const std::wstring& text) {
    // CREATE_ALWAYS replaces an existing backup, and share mode 0 keeps other openers out while it
    // is written.
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return false;
    // The byte order mark is what ReadBackup checks for; it refuses a file without it.
    const std::wstring all = L"\xFEFF" + text;
    DWORD written = 0;
    // The size is in bytes, two per UTF-16 unit, and a short write counts as a failure.
    const DWORD size = static_cast<DWORD>(all.size() * sizeof(wchar_t));
    return ::WriteFile(file.get(), all.data(), size, &written, nullptr) && written == size;
}

int List(const Command& c, OutputLog& log) {
    // A copy, so the SACL can be dropped for this run without changing the command.
    Parts parts = c.parts;
    Privilege security(SE_SECURITY_NAME);
    int code = kSuccess;
    if (parts.sacl && !security.enabled()) {
        // The rest is still worth keeping: a restore brings back what the
        // backup holds.
        log.Line(L"ERROR: the privilege to read audit entries could not be enabled; they are left out");
        parts.sacl = false;
        code = kPrivilegeNotEnabled;
    }
    std::wstring listing;
    const int walked = WalkObjects(c.object, c.type, c.recursion, [&](const SecurityObject& object) {
        SECURITY_INFORMATION info = InfoOf(parts);
        PSECURITY_DESCRIPTOR sd = nullptr;
        DWORD read = ::GetNamedSecurityInfoW(object.apiName.c_str(), object.seType, info, nullptr, nullptr, nullptr,
                                             nullptr, &sd);
        // The audit list may be refused even with the privilege on; the
        // rest is still saved, and the exit code says what is missing.
        if ((read == ERROR_ACCESS_DENIED || read == ERROR_PRIVILEGE_NOT_HELD) && (info & SACL_SECURITY_INFORMATION)) {
            log.Failure(L"reading the audit entries of " + object.given + L" (left out)", read);
            // The read is retried without the SACL, so owner, group and DACL are still listed for
            // this object.
            info &= ~SACL_SECURITY_INFORMATION;
            if (code == kSuccess) code = kPrivilegeNotEnabled;
            read = ::GetNamedSecurityInfoW(object.apiName.c_str(), object.seType, info, nullptr, nullptr, nullptr,
                                           nullptr, &sd);
        }
        if (read != ERROR_SUCCESS) return ReadFailure(log, object, read);
        LocalMemory sdMemory{sd};
        wchar_t* sddl = nullptr;
        if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, info, &sddl, nullptr)) {
            log.Failure(L"writing the security of " + object.given + L" as text", ::GetLastError());
            return static_cast<int>(kGeneralError);
        }
        LocalMemory sddlMemory{sddl};
        // One line per object, for example "reg", a tab, the name as given, a tab, the SDDL and CR
        // LF. Restore splits on exactly these tabs and line ends.
        listing += std::wstring(c.type == ObjectType::File ? L"file" : L"reg") + L"\t" + object.given + L"\t" +
                   sddl + L"\r\n";
        return static_cast<int>(kSuccess);
    });
    // A failed walk returns before anything is written or printed, so no partial backup file is
    // created.
    if (walked != kSuccess) return walked;
    if (c.backupFile.empty()) {
        log.Line(listing);
    } else if (!WriteBackup(c.backupFile, listing)) {
        log.Failure(L"writing the backup " + c.backupFile, ::GetLastError());
        return kGeneralError;
    } else {
        log.Line(L"Backed up to " + c.backupFile);
    }
    if (!security.Disable() && code == kSuccess) return kPrivilegeNotDisabled;
    return code;
}

std::optional<std::wstring> ReadBackup(const std::wstring& path) {
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    // Files over 64 MiB are refused. The size is halved into UTF-16 units, so an odd trailing byte
    // is never read.
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > 64 * 1024 * 1024) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(size.QuadPart) / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    if (!::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr))
        return std::nullopt;
    // The mark written by WriteBackup is required and is dropped from the returned text.
    if (text.empty() || text[0] != 0xFEFF) return std::nullopt;
    return text.substr(1);
}

bool ObjectExists(const SecurityObject& object, const std::wstring& given) {
    if (object.seType == SE_FILE_OBJECT) return ::GetFileAttributesW(given.c_str()) != INVALID_FILE_ATTRIBUTES;
    // A key's API name starts with a hive word such as CURRENT_USER. Any hive not matched here,
    // MACHINE included, is opened under HKEY_LOCAL_MACHINE.
    const std::size_t slash = object.apiName.find(L'\\');
    HKEY root = HKEY_LOCAL_MACHINE;
    const std::wstring hive = object.apiName.substr(0, slash);
    if (hive == L"CURRENT_USER") root = HKEY_CURRENT_USER;
    else if (hive == L"CLASSES_ROOT") root = HKEY_CLASSES_ROOT;
    else if (hive == L"USERS") root = HKEY_USERS;
    base::RegKey key;
    const std::wstring subkey = slash == std::wstring::npos ? L"" : object.apiName.substr(slash + 1);
    // Only a missing key counts as gone. Access denied or any other error counts as present, so
    // the restore is still tried and reports its own failure.
    return ::RegOpenKeyExW(root, subkey.c_str(), 0, READ_CONTROL, key.put()) != ERROR_FILE_NOT_FOUND;
}

int RestoreOne(const std::wstring& line, bool saclAllowed, OutputLog& log, bool& saclDropped) {
    const std::size_t tab1 = line.find(L'\t');
    // A line needs at least two tabs; the SDDL is everything after the second one.
    const std::size_t tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
    if (tab2 == std::wstring::npos) {
        log.Line(L"ERROR: not a backup line: " + line);
        return kGeneralError;
    }
    const std::wstring kind = line.substr(0, tab1), given = line.substr(tab1 + 1, tab2 - tab1 - 1);
    SecurityObject object{given, given, SE_FILE_OBJECT, false};
    if (kind == L"reg") {
        const auto api = RegistryApiName(given);
        if (!api) return kRegistryPathIncorrect;
        object.apiName = *api;
        object.seType = SE_REGISTRY_KEY;
    }
    if (!ObjectExists(object, given)) {
        log.Line(L"Skipped, no longer there: " + given);
        return kSuccess;
    }
    PSECURITY_DESCRIPTOR sd = nullptr;
    // Points into the line itself, so the SDDL runs to the end of the line.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(line.c_str() + tab2 + 1, SDDL_REVISION_1, &sd,
                                                                nullptr)) {
        log.Failure(L"reading the saved security of " + given, ::GetLastError());
        return kGeneralError;
    }
    LocalMemory sdMemory{sd};
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(sd, &control, &revision);
    SECURITY_INFORMATION info = 0;
    PSID owner = nullptr, group = nullptr;
    PACL dacl = nullptr, sacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    // Only the parts the saved text holds are written back. SDDL without an owner leaves owner
    // null, so the object's owner is not touched.
    if (::GetSecurityDescriptorOwner(sd, &owner, &defaulted) && owner) info |= OWNER_SECURITY_INFORMATION;
    if (::GetSecurityDescriptorGroup(sd, &group, &defaulted) && group) info |= GROUP_SECURITY_INFORMATION;
    if (::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present) {
        info |= DACL_SECURITY_INFORMATION;
        // The protected flag is carried over. A DACL that blocked inheritance when it was saved
        // blocks it again, and an unprotected one takes its parent's inherited entries again.
        info |= (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                               : UNPROTECTED_DACL_SECURITY_INFORMATION;
    }
    if (::GetSecurityDescriptorSacl(sd, &present, &sacl, &defaulted) && present) {
        // Without the audit privilege the saved SACL is skipped and noted rather than failed, so
        // the rest of the object is still restored.
        if (saclAllowed) info |= SACL_SECURITY_INFORMATION;
        else saclDropped = true;
    }
    const DWORD set = SetSecurity(object, info, owner, group, dacl, sacl);
    if (set != ERROR_SUCCESS) return SetFailure(log, object, set);
    log.Line(L"Restored: " + given);
    return kSuccess;
}

int Restore(const Command& c, OutputLog& log) {
    const auto text = ReadBackup(c.backupFile);
    if (!text) {
        log.Failure(L"reading the backup " + c.backupFile, ::GetLastError());
        return kGeneralError;
    }
    // SE_RESTORE_NAME lets owners other than oneself be set. Only the audit privilege's state is
    // checked, through security.enabled().
    Privilege security(SE_SECURITY_NAME), restore(SE_RESTORE_NAME);
    bool saclDropped = false;
    int code = kSuccess;
    std::size_t begin = 0;
    // Every object is tried, whatever happened to the one before.
    while (begin < text->size()) {
        std::size_t end = text->find(L"\r\n", begin);
        if (end == std::wstring::npos) end = text->size();
        const std::wstring line = text->substr(begin, end - begin);
        // begin skips the CR LF. A last line without one still ends the loop, because begin then
        // passes the size.
        begin = end + 2;
        if (line.empty()) continue;
        const int one = RestoreOne(line, security.enabled(), log, saclDropped);
        // The first code other than success is kept; later failures are logged but do not replace
        // it.
        if (code == kSuccess) code = one;
    }
    if (saclDropped) {
        log.Line(L"ERROR: the privilege to restore audit entries could not be enabled; they were left as they are");
        if (code == kSuccess) code = kPrivilegeNotEnabled;
    }
    if (!security.Disable() && code == kSuccess) return kPrivilegeNotDisabled;
    return code;
}

}  // namespace

int RunCommand(const Command& command, OutputLog& log) {
    switch (command.action) {
        case Action::Ace: return ChangeAces(command, log);
        case Action::SetOwner:
        case Action::SetGroup: return ChangeOwnerOrGroup(command, log);
        case Action::List: return List(command, log);
        case Action::Restore: return Restore(command, log);
    }
    // Reached only for an action value outside the cases above.
    return kGeneralError;
}

}  // namespace setacl
