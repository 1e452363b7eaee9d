// The old version's uninstall definition files as an upgrade edits them so
// that its removal spares the user's files that stay where they are: the
// files its removal reads (its own and those of the patches it removes
// with it), and the edit of one file's lines.  Pure: the files' text and
// what the machine holds come in through the caller.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definition/install_items.h"

namespace engine {

// The uninstall definition file a <RUNPROGRAMS> line runs (a patch's
// removal: "<uninstaller>.exe <folder>\KVXun1.dat /AUTO"), nothing for any
// other line.
std::optional<std::wstring> RecordRunBy(std::wstring_view line);

// The old record first, then every record one of them runs, each once, in
// the order found; and the numbers of their overwrite backups' folders
// ("OVFOLDERNUM:"), each once.  `read` gives a record's lines, nothing for
// one that cannot be read (left out).
struct AffectedRecords {
    std::vector<std::wstring> paths;
    std::vector<int> backupFolders;
};
using RecordReader = std::function<std::optional<std::vector<std::wstring>>(const std::wstring& path)>;
AffectedRecords FindAffectedRecords(const std::wstring& oldRecord, const RecordReader& read);

// The engine version in a record's fourth header line ("*(Created with KVX
// Setup 8.2 - ..."), from its 25th character on; nothing when it holds none.
struct EngineVersion {
    int major = 0, minor = 0;
};
std::optional<EngineVersion> VersionInHeader(std::wstring_view line);
std::optional<EngineVersion> ParseEngineVersion(std::wstring_view text);
// Its removal knows "KEEP:" lines: version 8.2 or later.
bool KnowsKeepLines(const EngineVersion& version);

struct RecordEditFacts {
    EngineVersion ownUninstaller;  // the uninstaller this setup installs
    // Whether a file exists (the uninstaller the record names: an older one
    // is replaced by this setup's before it runs; an item's one file, which
    // a pattern line of the old record takes as it is now, or only by its
    // name).
    std::function<bool(const std::wstring&)> fileExists;
    // For each upgrade item with a pattern, the files it takes now; empty
    // for the others.
    std::vector<std::vector<std::wstring>> itemFiles;
    // Whether the old version's overwrite backups hold an original of this
    // path (its removal would put that back).
    std::function<bool(const std::wstring&)> backedUp;
};

struct RecordEdit {
    std::vector<std::wstring> lines;    // the edited copy
    std::vector<std::wstring> carried;  // taken out of it or kept: the new records list them
    std::vector<std::wstring> log;
};

// Edits one record's lines for the items whose files stay where they are
// (undecided ones of them become StaysInPlace first): a file line of such a
// file is taken out, a pattern line that takes one gets a "KEEP:" line
// beside it (logged "processingA" for a one-file item whose file is there,
// "processingB" for one whose file is not there yet, "processingC" for a
// pattern item), and an item whose file the old version backed up, or whose
// kept file the old uninstaller could not spare, goes through the
// temporary area instead (ThroughTemp).  An item spared becomes
// KeptByRecords.
RecordEdit EditOldRecord(const std::vector<std::wstring>& lines, std::vector<definition::UpgradeFileItem>& items,
                         const RecordEditFacts& facts);

}  // namespace engine
