/*
 * Checks, grants and removes one user right of an account through the local LSA policy, and asks
 * for a group-policy refresh. The check and the change first turn the account text into a name:
 * SID strings become domain\name, and other text passes unchanged. Each call opens its own Policy
 * on this computer, which closes the handle only if opening succeeded.
 */
#include "journal/account_rights.h"

#include <windows.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <vector>

#include "base/dynamic_api.h"
#include "base/text.h"

namespace journal {

namespace {

constexpr NTSTATUS kNoMoreEntries = static_cast<NTSTATUS>(0x8000001AL);
constexpr ACCESS_MASK kPolicyAccess = 0xF0FFF;

// Borrows text's buffer without copying, so text must outlive the result unchanged; lengths are in
// bytes, e.g. "abc" gives Length 6 and MaximumLength 8.
LSA_UNICODE_STRING LsaText(std::wstring& text) {
    LSA_UNICODE_STRING out;
    out.Buffer = text.data();
    out.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    out.MaximumLength = static_cast<USHORT>((text.size() + 1) * sizeof(wchar_t));
    return out;
}

// The buffers hold 256 characters each, so a longer name or domain makes the lookup fail and
// yields nothing.
std::optional<std::wstring> NameOfSid(PSID sid) {
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) return std::nullopt;
    return std::wstring(domain) + L"\\" + name;
}

// A SID text as domain\name; other text as it is.
std::optional<std::wstring> AccountName(const std::wstring& account) {
    // Any text containing "S-1-", in any case, is taken for a SID string; if it does not convert,
    // the account yields nothing instead of being used as a name.
    if (base::UpperCase(account).find(L"S-1-") == std::wstring::npos) return account;
    PSID sid = nullptr;
    if (!::ConvertStringSidToSidW(base::TrimmedCopy(account).c_str(), &sid)) return std::nullopt;
    const auto name = NameOfSid(sid);
    ::LocalFree(sid);
    return name;
}

std::wstring ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // Falls back to the COMPUTERNAME variable, and to empty text when that is missing or does not
    // fit 256 characters.
    if (::GetComputerNameW(name, &size)) return std::wstring(name, size);
    wchar_t variable[256];
    const DWORD length = ::GetEnvironmentVariableW(L"COMPUTERNAME", variable, 256);
    return length > 0 && length < 256 ? std::wstring(variable, length) : L"";
}

class Policy {
public:
    Policy() {
        std::wstring computer = ComputerName();
        LSA_UNICODE_STRING system = LsaText(computer);
        LSA_OBJECT_ATTRIBUTES attributes{};
        status_ = ::LsaOpenPolicy(&system, &attributes, kPolicyAccess, &handle_);
    }
    ~Policy() {
        if (status_ == 0) ::LsaClose(handle_);
    }
    Policy(const Policy&) = delete;
    Policy& operator=(const Policy&) = delete;
    bool open() const { return status_ == 0; }
    LSA_HANDLE get() const { return handle_; }

private:
    LSA_HANDLE handle_ = nullptr;
    NTSTATUS status_ = -1;
};

}  // namespace

RightHeld LsaAccountRights::HasAccountRight(const std::wstring& account, const std::wstring& right) {
    const auto name = AccountName(account);
    if (!name) return RightHeld::CheckFailed;
    std::wstring wanted = base::TrimmedCopy(*name);
    // A bare name gets this computer as its domain: "Guest" on "HOST" is compared as "HOST\GUEST",
    // and holders are uppercased alike.
    if (wanted.find(L'\\') == std::wstring::npos) wanted = base::TrimmedCopy(ComputerName()) + L"\\" + wanted;
    wanted = base::UpperCase(wanted);

    Policy policy;
    if (!policy.open()) return RightHeld::CheckFailed;
    std::wstring rightText = right;
    LSA_UNICODE_STRING rightName = LsaText(rightText);
    void* buffer = nullptr;
    ULONG count = 0;
    const NTSTATUS status = ::LsaEnumerateAccountsWithUserRight(policy.get(), &rightName, &buffer, &count);
    // No holder of the right at all is a plain No, not a failure.
    if (status == kNoMoreEntries) return RightHeld::No;
    if (status != 0) return RightHeld::CheckFailed;
    // Every holder is compared, however many there are.
    bool found = false;
    const auto* entries = static_cast<const LSA_ENUMERATION_INFORMATION*>(buffer);
    for (ULONG i = 0; i < count; ++i) {
        // The fallback text has no backslash while wanted always has one, so an unresolvable
        // holder never matches.
        const std::wstring holder = NameOfSid(entries[i].Sid).value_or(L"Unknown Account");
        if (base::UpperCase(base::TrimmedCopy(holder)) == wanted) found = true;
    }
    // A failed free turns even a found match into CheckFailed.
    if (::LsaFreeMemory(buffer) != 0) return RightHeld::CheckFailed;
    return found ? RightHeld::Yes : RightHeld::No;
}

bool LsaAccountRights::ChangeAccountRight(bool add, const std::wstring& account, const std::wstring& right) {
    const auto name = AccountName(account);
    if (!name) return false;
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD sidSize = static_cast<DWORD>(sid.size());
    wchar_t domain[256];
    DWORD domainSize = 256;
    SID_NAME_USE use;
    if (!::LookupAccountNameW(nullptr, name->c_str(), sid.data(), &sidSize, domain, &domainSize, &use)) return false;
    Policy policy;
    if (!policy.open()) return false;
    std::wstring rightText = right;
    LSA_UNICODE_STRING rightName = LsaText(rightText);
    const NTSTATUS status = add ? ::LsaAddAccountRights(policy.get(), sid.data(), &rightName, 1)
                                : ::LsaRemoveAccountRights(policy.get(), sid.data(), FALSE, &rightName, 1);
    return status == 0;
}

void LsaAccountRights::RefreshGroupPolicy(bool computer) {
    using RefreshPolicyExFn = BOOL(WINAPI*)(BOOL, DWORD);
    using RefreshPolicyFn = BOOL(WINAPI*)(BOOL);
    constexpr DWORD kForce = 1;  // RP_FORCE
    // If neither entry point resolves, nothing is refreshed and nothing is reported.
    if (forcedRefresh_) {
        if (auto refresh = base::ResolveSystem<RefreshPolicyExFn>(L"userenv.dll", "RefreshPolicyEx"))
            refresh(computer, kForce);
    } else if (auto refresh = base::ResolveSystem<RefreshPolicyFn>(L"userenv.dll", "RefreshPolicy")) {
        refresh(computer);
    }
}

}  // namespace journal
