// The digest of an installation's uninstall definition file, kept in its
// Add/Remove Programs entry.  For a machine-wide installation only
// administrators can write there, so a record that someone else changed
// since is found out before the uninstaller, running as an administrator,
// obeys it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace records {

inline constexpr wchar_t kRecordDigestValue[] = L"KVXSetupRecordDigest";
// While a record is replaced by an edited copy (a patch's removal line
// taken out, patch_removal_line.h), the copy's digest waits here beside the
// record's own, so that the entry vouches for whichever of the two is in
// place when the replacement is stopped.  Storing the record's digest ends it.
inline constexpr wchar_t kNextRecordDigestValue[] = L"KVXSetupRecordDigestNext";

// "sha256:" and the file's digest; nothing when it cannot be read.
std::optional<std::wstring> RecordFileDigest(const std::wstring& recordPath);

// The Add/Remove Programs entry whose UninstallString runs this record.
// The machine-wide entries are searched first (both registry views): an
// entry of the user's own counts only when no machine-wide one names it.
struct RecordEntry {
    HKEY root = nullptr;
    REGSAM view = 0;
    std::wstring subkey;
};
std::optional<RecordEntry> FindEntryForRecord(const std::wstring& recordPath);

// The digest the entry holds now; nothing when it holds none.
std::optional<std::wstring> StoredRecordDigest(const RecordEntry& entry);

// Writes the record's digest into the entry found for it (and drops a
// waiting next digest); false when the record cannot be read or the entry
// not written.
bool StoreRecordDigest(const RecordEntry& entry, const std::wstring& recordPath);

// Writes the digest of the copy about to replace the record as the entry's
// next digest; false when the copy cannot be read or the entry not written.
bool StoreNextRecordDigest(const RecordEntry& entry, const std::wstring& copyPath);

// A replacement that was stopped is settled: when the entry's next digest is
// the record's (the copy took its place), it becomes the record's digest;
// the next digest goes either way.
void SettleRecordDigest(const RecordEntry& entry, const std::wstring& recordPath);

// Whether the record is the one its installation wrote.  Without an entry
// (an installation without an Add/Remove Programs entry, run by hand)
// there is nothing to compare with; an entry without the digest, or with
// another, means the record was changed.
// The entry compared with, when there is one, goes to `entry`.
enum class RecordCheck { NoEntry, Matches, Changed };
RecordCheck CheckRecord(const std::wstring& recordPath, std::optional<RecordEntry>* entry = nullptr);

}  // namespace records
