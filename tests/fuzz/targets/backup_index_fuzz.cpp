// A backup folder's index ("<backup name><TO><original path>" lines), read
// by the rollback and the uninstaller to put overwritten files back.
#include "journal/stored_forms.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = fuzz::FileText(fuzz::Bytes(data, size));
    const std::vector<journal::BackupIndexEntry> entries = journal::ParseBackupIndex(text);

    // An index written from what was read reads back entry for entry.
    std::wstring rewritten;
    for (const journal::BackupIndexEntry& entry : entries) {
        fuzz::Check(!entry.backupName.empty() && !entry.originalPath.empty(), "an entry without both names");
        rewritten += journal::BackupIndexLine(entry.backupName, entry.originalPath, false) + L"\r\n";
    }
    const std::vector<journal::BackupIndexEntry> again = journal::ParseBackupIndex(rewritten);
    fuzz::Check(again.size() == entries.size(), "a rewritten index has other entries");
    for (std::size_t i = 0; i < again.size(); ++i)
        fuzz::Check(again[i].backupName == entries[i].backupName && again[i].originalPath == entries[i].originalPath,
                    "a rewritten index entry reads otherwise");
    return 0;
}
