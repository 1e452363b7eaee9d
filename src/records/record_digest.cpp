/*
 * Finds the Add/Remove Programs entry whose UninstallString quotes a record's path and keeps
 * SHA-256 digests of the record in two string values of that entry. StoreNextRecordDigest and
 * StoreRecordDigest bracket a replacement of the record. SettleRecordDigest tidies an entry left
 * between them, and CheckRecord accepts the record when either stored digest equals its current
 * one.
 */
#include "records/record_digest.h"

#include "base/handles.h"
#include "base/sha256.h"
#include "base/text.h"
#include "records/add_remove_programs.h"

namespace records {

namespace {

std::optional<std::wstring> ReadString(HKEY key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // The buffer has one more wchar than the byte size, so a value stored without a terminator
    // still ends in a null. Resizing to wcslen drops the nulls: "abc" stored as 8 bytes gets a
    // 5-wchar buffer and ends at length 3.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(std::wcslen(text.c_str()));
    return text;
}

std::optional<RecordEntry> FindIn(HKEY root, REGSAM view, const std::wstring& recordPath) {
    base::RegKey uninstall;
    // view is KEY_WOW64_32KEY, KEY_WOW64_64KEY or 0, and it is ORed into every open so that
    // subkeys are read from the same view.
    if (::RegOpenKeyExW(root, kUninstallKeyPath, 0, KEY_READ | view, uninstall.put()) != ERROR_SUCCESS)
        return std::nullopt;
    // The path is matched with its quotes, so a longer path that merely begins with recordPath
    // does not match.
    const std::wstring quoted = L"\"" + recordPath + L"\"";
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // length is reset on each pass because RegEnumKeyExW overwrites it with the name's length.
        // Any enumeration error, including the end of the list, ends the search with nothing.
        DWORD length = 256;
        if (::RegEnumKeyExW(uninstall.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return std::nullopt;
        base::RegKey entry;
        // Entries that cannot be opened are skipped rather than ending the search.
        if (::RegOpenKeyExW(uninstall.get(), name, 0, KEY_QUERY_VALUE | view, entry.put()) != ERROR_SUCCESS) continue;
        const auto command = ReadString(entry.get(), L"UninstallString");
        if (command && base::ContainsNoCase(*command, quoted))
            return RecordEntry{root, view, std::wstring(kUninstallKeyPath) + L"\\" + std::wstring(name, length)};
    }
}

}  // namespace

std::optional<std::wstring> RecordFileDigest(const std::wstring& recordPath) {
    const auto hex = base::FileSha256Hex(recordPath);
    if (!hex) return std::nullopt;
    return L"sha256:" + *hex;
}

std::optional<RecordEntry> FindEntryForRecord(const std::wstring& recordPath) {
    // The 32-bit machine view is searched first, then the 64-bit one; the user's hive is searched
    // last and without a view flag.
    for (REGSAM view : {REGSAM{KEY_WOW64_32KEY}, REGSAM{KEY_WOW64_64KEY}})
        if (auto entry = FindIn(HKEY_LOCAL_MACHINE, view, recordPath)) return entry;
    return FindIn(HKEY_CURRENT_USER, 0, recordPath);
}

std::optional<std::wstring> StoredRecordDigest(const RecordEntry& entry) {
    base::RegKey key;
    if (::RegOpenKeyExW(entry.root, entry.subkey.c_str(), 0, KEY_QUERY_VALUE | entry.view, key.put()) != ERROR_SUCCESS)
        return std::nullopt;
    return ReadString(key.get(), kRecordDigestValue);
}

namespace {

// endsReplacement is true only when the record's own digest is stored.
bool StoreDigestAs(const RecordEntry& entry, const std::wstring& path, const wchar_t* name, bool endsReplacement) {
    const auto digest = RecordFileDigest(path);
    if (!digest) return false;
    base::RegKey key;
    if (::RegOpenKeyExW(entry.root, entry.subkey.c_str(), 0, KEY_SET_VALUE | entry.view, key.put()) != ERROR_SUCCESS)
        return false;
    // The byte size includes the terminating null.
    if (::RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(digest->c_str()),
                         static_cast<DWORD>((digest->size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
        return false;
    // The result is ignored, because an entry without a next digest is already in the ended state.
    if (endsReplacement) ::RegDeleteValueW(key.get(), kNextRecordDigestValue);
    return true;
}

std::optional<std::wstring> NextRecordDigest(const RecordEntry& entry) {
    base::RegKey key;
    if (::RegOpenKeyExW(entry.root, entry.subkey.c_str(), 0, KEY_QUERY_VALUE | entry.view, key.put()) != ERROR_SUCCESS)
        return std::nullopt;
    return ReadString(key.get(), kNextRecordDigestValue);
}

}  // namespace

bool StoreRecordDigest(const RecordEntry& entry, const std::wstring& recordPath) {
    return StoreDigestAs(entry, recordPath, kRecordDigestValue, true);
}

bool StoreNextRecordDigest(const RecordEntry& entry, const std::wstring& copyPath) {
    return StoreDigestAs(entry, copyPath, kNextRecordDigestValue, false);
}

void SettleRecordDigest(const RecordEntry& entry, const std::wstring& recordPath) {
    // Without a next digest no replacement is pending, and nothing changes.
    const auto next = NextRecordDigest(entry);
    if (!next) return;
    const auto digest = RecordFileDigest(recordPath);
    // A next digest equal to the file's means the copy took the record's place, so it is promoted.
    // Any other value means the rename never happened, and the stale next digest is deleted.
    if (digest && base::EqualsNoCase(*next, *digest)) {
        StoreRecordDigest(entry, recordPath);
        return;
    }
    base::RegKey key;
    if (::RegOpenKeyExW(entry.root, entry.subkey.c_str(), 0, KEY_SET_VALUE | entry.view, key.put()) == ERROR_SUCCESS)
        ::RegDeleteValueW(key.get(), kNextRecordDigestValue);
}

RecordCheck CheckRecord(const std::wstring& recordPath, std::optional<RecordEntry>* found) {
    const auto entry = FindEntryForRecord(recordPath);
    if (found) *found = entry;
    if (!entry) return RecordCheck::NoEntry;
    const auto digest = RecordFileDigest(recordPath);
    // A record that cannot be read counts as changed.
    if (!digest) return RecordCheck::Changed;
    // Either digest matching is enough, so during a replacement both the old record and its copy
    // are accepted.
    for (const auto& stored : {StoredRecordDigest(*entry), NextRecordDigest(*entry)})
        if (stored && base::EqualsNoCase(*stored, *digest)) return RecordCheck::Matches;
    return RecordCheck::Changed;
}

}  // namespace records
