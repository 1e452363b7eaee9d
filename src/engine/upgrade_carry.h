// Carrying the user's files of an upgrade across the old version's removal:
// each file named by the package's upgrade items is moved into the
// temporary area "KVXUpgradeTemp" before the old uninstaller runs, listed in
// "upgfilelist.dat", and moved on to its place in the new version after the
// new files are in.  Every move is in the journal first, so a run that
// fails, is cancelled or is killed puts the files back where they were.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/upgrade_in_place.h"
#include "engine/run_state.h"

namespace engine {

inline constexpr wchar_t kUpgradeTempName[] = L"KVXUpgradeTemp";
inline constexpr wchar_t kUpgradeListName[] = L"upgfilelist.dat";

std::wstring UpgradeTempFolder(const RunState& s);

// One line of "upgfilelist.dat" after the first.
struct CarriedFileLine {
    std::wstring tempFile, target, originalSource, originalUninstallLine;
};
std::wstring CarriedFileText(const CarriedFileLine& line);
// Nothing for a line without "<TO>" and "<ORIGSOURCE>".
std::optional<CarriedFileLine> ParseCarriedFileLine(std::wstring_view text);

// A path of an upgrade item made whole: a path without a drive that does not
// already lie in the folder is taken as relative to it.
std::wstring UpgradePathIn(const std::wstring& folder, const std::wstring& path);

// The items' old and new paths made whole, an old one taken from the user's
// VirtualStore when the old program's writes went there.
void CompleteUpgradeItemPaths(RunState& s);

// Moves (or copies, when the old version stays or the package asks for
// copies) the files of these upgrade items (indexes) into the temporary
// area, continuing its list when there is one; items that stay where they
// are are passed over.  True when at least one file is there.
bool MoveUpgradeItemsToTemp(RunState& s, const std::vector<std::size_t>& items);

// Puts the files listed in the temporary area in their new places (or, with
// backToOriginal, where they came from); copied instead of moved when the
// package asks for copies.  The old version's created folders that hold a
// new place become this installation's.  A new place inside
// listedInstallFolder, the folder of the run that wrote the list, moves
// into this run's installation folder.  True when no file failed; the list
// and the area go only then, and a file that could not be moved is never
// deleted.
bool RestoreUpgradeItems(RunState& s, const std::wstring& folder, bool backToOriginal,
                         const std::wstring& listedInstallFolder = L"");

// The record-editing part of the upgrade, working with this run's parts.
InPlaceUpgrade InPlaceUpgradeOf(RunState& s);

// The product whose upgrade wrote the area's list (its first line; the list
// may wait aside), empty when there is none.
std::wstring UpgradeTempProduct(RunState& s, const std::wstring& folder);

}  // namespace engine
