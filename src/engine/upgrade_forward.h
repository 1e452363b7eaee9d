// An upgrade that ends after the old version's uninstaller has run cannot be
// taken back to the old version: its files and entry are gone.  The user's
// files then wait in the temporary area, and the next start of the same
// setup carries them on to the new version, so a run killed or failed at any
// point ends in one whole installation with the user's data in it.
//
// Before the old uninstaller starts, the area gets a note (oldremoval.dat)
// naming the new version's folder and the old version's record and entry;
// once that record is gone, the old version counts as removed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/run_context.h"
#include "fileio/text_files.h"

namespace engine {

inline constexpr wchar_t kOldVersionRemovalName[] = L"oldremoval.dat";

struct OldVersionRemoval {
    std::wstring newFolder;  // where the interrupted run installed the new version
    std::wstring oldRecord;  // the old version's uninstall record
    // The old version's Add/Remove Programs entry: its key name, "HKLM" or
    // "HKCU", and the registry view (64 or 32).
    std::wstring entryKeyName, entryHive;
    int entryView = 32;
    // The old version's registry undo lines that the new version's records
    // take over (its removal left the registry alone, "/NR").
    std::vector<std::wstring> oldRegistryLines;
};

// Written just before the old uninstaller starts.
void WriteOldVersionRemoval(fileio::TextFiles& files, const std::wstring& area, const OldVersionRemoval& note);
std::optional<OldVersionRemoval> ReadOldVersionRemoval(fileio::TextFiles& files, const std::wstring& area);

// True when the area's upgrade went past the point of no return: its note is
// there and the old version's record is not.  The user's files in the area
// then go forward, never back to a folder of no installation.
bool OldVersionRemovedFor(fileio::TextFiles& files, const std::wstring& area);

// This run takes over the area of an interrupted upgrade whose old version
// is gone: after the files are copied, the user's files go to their new
// places (in this run's folder when the interrupted one chose another).  An
// entry of the old version left behind (its uninstaller ran without its
// registry part) goes now, so that nothing offers to run a removed
// uninstaller and detection does not stop at it.  ownEntryName is this
// version's own entry, never taken.
// Returns the note it went by.
std::optional<OldVersionRemoval> TakeOverInterruptedUpgrade(fileio::TextFiles& files, const std::wstring& area,
                                                            const std::wstring& ownEntryName, UpgradeState& upgrade,
                                                            std::vector<std::wstring>& logNotes);

}  // namespace engine
