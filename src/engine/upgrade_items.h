// The upgrade items of <UPGRADEFILES> as the upgrade sees them: where an
// item's files lie and go, and how each is carried across the old version's
// removal.  Pure: what the machine has comes in through the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "definition/install_items.h"

namespace engine {

struct UpgradeItemShape {
    std::wstring source;        // the old place, without "<RECURSIVE>"
    std::wstring sourceFolder;  // the folder it lies in
    std::wstring pattern;       // its last name when that holds "*" or "?", else empty
    bool recursive = false;     // the pattern also takes the folders below
    std::wstring targetFolder;  // where the item's files go
};
UpgradeItemShape ShapeOf(const definition::UpgradeFileItem& item);

// "From<TO>To", as the log names an item.
std::wstring UpgradeItemText(const definition::UpgradeFileItem& item);

std::wstring FolderOfPath(std::wstring_view path);
std::wstring NameOfPath(std::wstring_view path);
// The last name holds "*" or "?".
bool IsPatternPath(std::wstring_view path);
// A file name against a pattern of "*" and "?", in any letter case; "*.*"
// takes every name, as Windows does.
bool NameMatches(std::wstring_view pattern, std::wstring_view name);

// The item's files stay where they are: its old and its new place are one.
bool StaysInOnePlace(const definition::UpgradeFileItem& item);

// The first steps of the upgrade's decision, before the old records are
// read: "<NOUPGRADE>" install items where an item brings its files are
// marked carried over (when `exists` finds the item's source), force copy
// and a version left installed send every item through the temporary area,
// and so does an install item that could write where an item's files stay.
// Returns the lines for the log.
struct ModeRules {
    bool forceCopy = false;
    bool leaveOld = false;
    std::function<bool(const std::wstring&)> exists;
};
std::vector<std::wstring> DecideFirstUpgradeModes(std::vector<definition::UpgradeFileItem>& upgrades,
                                                  std::vector<definition::FileItem>& installs, const ModeRules& rules);

// The folders of `oldFolders` (the old version's created folders still
// there) that hold `folder` or are it, not yet in `created`, in the order
// they were made (the outer first).
std::vector<std::wstring> OldFoldersHolding(const std::vector<std::wstring>& oldFolders, const std::wstring& folder,
                                            const std::vector<std::wstring>& created);

}  // namespace engine
