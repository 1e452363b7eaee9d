/*
 * Lists installed programs by reading the Uninstall subkeys of one hive in one registry view and
 * turning each into an InstalledProductRecord. An entry is dropped when it has no uninstall string
 * or display name, when its folder is gone, or, for the setup's own family, when its definition
 * file is gone. Own-family entries are recognised from their uninstall string. Missing install
 * modes and accounts are filled in from the definition file. Matches are appended to the caller's
 * list, which stops growing at kMaxInstalledProducts.
 */
#include "records/installed_products.h"

#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "journal/installed_record.h"

namespace records {

namespace {

constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";
// Installed patches write their own entries with this in the name.
constexpr wchar_t kPatchEntryMark[] = L"- UPDATE: ";

// Every quote is removed, not only the outer ones, and the rest is then trimmed.
std::wstring WithoutQuotes(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text)
        if (c != L'"') out += c;
    return base::TrimmedCopy(out);
}

// Returns the text before the last backslash ("C:\App\x.dat" gives "C:\App"), or empty when there
// is none.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::optional<std::wstring> ReadString(HKEY key, const wchar_t* name) {
    DWORD type = 0, bytes = 0;
    // The first query passes no buffer and only learns the type and size; types that are not
    // strings are rejected.
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // One extra character leaves room for a terminator the stored data may lack (10 bytes give a
    // 6-character buffer), and the resize then cuts at the first NUL.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(::wcsnlen(value.c_str(), value.size()));
    return value;
}

std::optional<DWORD> ReadNumber(HKEY key, const wchar_t* name) {
    // Only a REG_DWORD is accepted; larger data makes the query fail, and another type of the same
    // size is refused.
    DWORD type = 0, data = 0, bytes = sizeof data;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return data;
}

// The accounts and install mode a record's own uninstall definition file
// states, for entries written without them.
void ReadAccountsFromDefinition(fileio::TextFiles& files, InstalledProductRecord& r) {
    // Any read or parse failure leaves the record exactly as read from the registry.
    try {
        const fileio::FileContents contents = files.GetContents(r.definitionPath, fileio::kCodePageAuto);
        r.codePage = contents.codePage;
        const auto record = journal::ParseInstalledRecord(contents.text);
        if (!record) return;
        // Registry values win: only a negative mode or an empty account name is taken from the
        // file.
        if (r.installMode < 0) r.installMode = record->usedInstallMode;
        if (r.installUser.empty()) r.installUser = record->installedUnderUser;
        if (r.loggedOnUser.empty()) r.loggedOnUser = record->loggedOnUserAccount;
    } catch (const base::RuntimeError&) {
    }
}

// One Uninstall subkey as a record; nothing when it does not qualify.
std::optional<InstalledProductRecord> ReadRecord(fileio::TextFiles& files, HKEY uninstall, const std::wstring& keyName,
                                                 int view, HKEY hive, bool impersonated) {
    base::RegKey key;
    if (::RegOpenKeyExW(uninstall, keyName.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return std::nullopt;
    InstalledProductRecord r;
    r.view = view;
    r.hive = hive;
    r.impersonated = impersonated;
    r.keyName = keyName;
    r.displayName = ReadString(key.get(), L"DisplayName").value_or(L"");
    r.displayVersion = base::TrimmedCopy(ReadString(key.get(), L"DisplayVersion").value_or(L""));
    r.uninstallString = base::TrimmedCopy(ReadString(key.get(), L"UninstallString").value_or(L""));
    r.quietUninstallString = base::TrimmedCopy(ReadString(key.get(), L"QuietUninstallString").value_or(L""));
    if (r.uninstallString.empty()) return std::nullopt;
    if (const auto own = ParseOwnUninstallString(r.uninstallString)) {
        r.ownFamily = true;
        r.definitionPath = own->definitionPath;
        r.uninstallerPath = own->uninstallerPath;
    }
    std::wstring folder = base::WithoutTrailingBackslash(ReadString(key.get(), L"InstallLocation").value_or(L""));
    if (folder.empty()) {
        if (r.ownFamily) {
            folder = FolderOf(r.definitionPath);
        } else {
            const std::size_t exe = base::FindNoCase(r.uninstallString, L".exe");
            folder = FolderOf(r.uninstallString.substr(0, exe == std::wstring::npos ? std::wstring::npos : exe));
        }
    }
    r.installFolder = WithoutQuotes(folder);
    if (const auto mode = ReadNumber(key.get(), L"KVXSetupInstallMode")) r.installMode = static_cast<int>(*mode);
    r.installUser = ReadString(key.get(), L"KVXSetupInstallUser").value_or(L"");
    r.loggedOnUser = ReadString(key.get(), L"KVXSetupInstallLOUser").value_or(L"");

    // An entry whose program is gone is no installation any more.
    if (r.installFolder.empty() || !base::FolderExists(r.installFolder)) return std::nullopt;
    // Own-family entries also need their uninstall definition file to exist.
    if (r.ownFamily) {
        if (!base::FileExistsPlain(r.definitionPath)) return std::nullopt;
        // The definition file is read only when one of the three fields is still unset.
        if (r.installMode < 0 || r.installUser.empty() || r.loggedOnUser.empty()) ReadAccountsFromDefinition(files, r);
    }
    return r;
}

}  // namespace

std::wstring UninstallStringArguments(std::wstring_view uninstallString) {
    const std::size_t exe = base::FindNoCase(uninstallString, L".exe");
    if (exe == std::wstring_view::npos) return {};
    std::size_t rest = exe + 4;
    if (rest < uninstallString.size() && uninstallString[rest] == L'"') ++rest;
    return base::TrimmedCopy(uninstallString.substr(rest));
}

std::optional<OwnUninstallPaths> ParseOwnUninstallString(std::wstring_view uninstallString) {
    const std::wstring lower = base::UpperCase(uninstallString);
    // Both marks are searched in the upper-cased copy, so "kvxun" and ".dat" in any case qualify.
    if (lower.find(L"KVXUN") == std::wstring::npos || lower.find(L".DAT") == std::wstring::npos) return std::nullopt;
    const std::size_t exe = lower.find(L".EXE");
    if (exe == std::wstring::npos) return std::nullopt;
    OwnUninstallPaths paths;
    paths.uninstallerPath = WithoutQuotes(uninstallString.substr(0, exe + 4));
    std::wstring_view rest = uninstallString.substr(exe + 4);
    // Switches after the file ("/AUTO") are no part of its path.
    const std::size_t dat = base::FindNoCase(rest, L".DAT");
    // The definition path ends at the first ".DAT" after the uninstaller, so a trailing switch
    // such as "/AUTO" is cut off.
    if (dat != std::wstring_view::npos) rest = rest.substr(0, dat + 4);
    paths.definitionPath = WithoutQuotes(rest);
    // If either path comes out empty, the string is not treated as one of the setup's own.
    if (paths.uninstallerPath.empty() || paths.definitionPath.empty()) return std::nullopt;
    return paths;
}

bool DisplayNameMatches(std::wstring_view displayName, std::wstring_view text) {
    const std::wstring name = base::UpperCase(displayName);
    const std::wstring wanted = base::UpperCase(base::Trim(text));
    // This is a prefix match ignoring case, and an empty search text matches nothing; entries
    // carrying the patch mark are excluded, so a patch's own entry never counts as the product.
    if (wanted.empty() || !name.starts_with(wanted)) return false;
    return name.find(kPatchEntryMark) == std::wstring::npos;
}

void SearchUninstallEntries(fileio::TextFiles& files, HKEY hive, int view, bool impersonated, const std::wstring& text,
                            bool exact, bool ownFamilyOnly, std::vector<InstalledProductRecord>& found) {
    // View 64 selects the 64-bit registry view, and any other value selects the 32-bit one.
    const REGSAM viewFlag = view == 64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    base::RegKey uninstall;
    if (::RegOpenKeyExW(hive, kUninstallKey, 0, KEY_READ | viewFlag, uninstall.put()) != ERROR_SUCCESS) return;
    std::vector<std::wstring> names;
    // In exact mode the text is used directly as the subkey name, with no enumeration and no
    // prefix test of the display name.
    if (exact) {
        names.push_back(text);
    } else {
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // The length is reset on every pass because the call overwrites it; a name of 256 or
            // more characters fails and is skipped, and so is any other error except the end of
            // the list.
            DWORD length = 256;
            const LONG result = ::RegEnumKeyExW(uninstall.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS) break;
            if (result == ERROR_SUCCESS) names.emplace_back(name, length);
        }
    }
    for (const std::wstring& name : names) {
        // The cap counts records already in the list from earlier calls, so searches over several
        // hives and views share one limit.
        if (found.size() >= kMaxInstalledProducts) return;
        auto record = ReadRecord(files, uninstall.get(), name, view, hive, impersonated);
        if (!record || record->displayName.empty()) continue;
        if (!exact && !DisplayNameMatches(record->displayName, text)) continue;
        if (ownFamilyOnly && !record->ownFamily) continue;
        found.push_back(std::move(*record));
    }
}

}  // namespace records
