// The record-editing way of an upgrade: a user's file whose old and new
// places are one stays where it is, and the old version's uninstall
// definition files are edited before its uninstaller runs so that it
// spares the file.  The edited files are made in the temporary folder
// ("kvxun-aff-<n>.dat"), put in place of the originals (each replacement in
// the journal, so a failed or killed run puts the originals back byte for
// byte), and the lines they lost ("kvxun-if.dat") go into the new version's
// records, with the old version's folders that still hold them
// ("kvxun-cf.dat").
//
// The steps work with the parts of the run they are handed, so that a test
// runs them in-process as the program does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "definition/install_items.h"
#include "engine/run_context.h"
#include "fileio/text_files.h"
#include "journal/journal.h"

namespace engine {

inline constexpr wchar_t kKeptLinesName[] = L"kvxun-if.dat";
inline constexpr wchar_t kOldFoldersName[] = L"kvxun-cf.dat";

struct InPlaceUpgrade {
    std::function<void(const std::wstring&)> log;
    journal::Journal& journal;
    fileio::TextFiles& files;
    definition::InstallItems& items;
    UpgradeState& state;
    std::wstring tempFolder;  // the user's temporary folder
    std::wstring oldRecord;   // the old version's uninstall definition file
    std::wstring oldFolder;   // its program folder
    std::wstring newFolder;   // this installation's
    std::wstring ownUninstallerVersion;  // "8.2": the uninstaller this setup installs
    std::int32_t listCodePage = 0;       // of kvxun-if.dat and kvxun-cf.dat
    bool forceCopy = false;              // UPGRADEFORCECOPY:
    bool leaveOld = false;               // UPGRADELEAVEOLD:
};

// The files an item takes now: its source when it exists, or the files its
// pattern matches (in the folders below too when recursive), at most 40,000.
std::vector<std::wstring> FilesOfUpgradeItem(const definition::UpgradeFileItem& item);

// Decides how each item is carried and makes the edited copies of the old
// records.  An unexpected error sends every item through the temporary
// area; the copies then become the originals again, and when that fails
// too the text naming the file ("<file><TO><copy>") comes back: the run
// cannot go on.
std::optional<std::wstring> UpgradeTheFilesNoRemove(InPlaceUpgrade& u);

// Puts the edited copies in place of the old records (when an item is kept
// by them), their digests in their Add/Remove Programs entries.  False
// when that failed: everything is back as it was and every item goes
// through the temporary area.
bool UpgradeOverwriteKVXUNS(InPlaceUpgrade& u);

// The old version was removed and its records with it: nothing of the
// replacement is left for a rollback to put back.
void ForgetReplacedRecords(InPlaceUpgrade& u);

// The edited copies are not needed any more (the old version stays, or it
// was removed).
void DropEditedRecords(InPlaceUpgrade& u);

// After the old version's removal: its created folders that are still
// there go to kvxun-cf.dat; the edited copies go.
void CollectOldCreatedFolders(InPlaceUpgrade& u);

// The old version's created folders (kvxun-cf.dat) that hold `folder` or
// are it become this installation's.
std::vector<std::wstring> ReadOldCreatedFolders(InPlaceUpgrade& u);
void CarryOverCreatedFolders(InPlaceUpgrade& u, const std::vector<std::wstring>& oldFolders,
                             const std::wstring& folder);

// After the new files are in: the folders of the items that stayed in
// place, and the lines their files had in the old records, become the new
// version's.
void CarryKeptItems(InPlaceUpgrade& u);

// The old version's overwrite backups its removal left go with it (they
// wait aside until the installation is complete), and its folder when
// nothing else is left in it.
void RemoveOldOverwriteBackups(InPlaceUpgrade& u);

}  // namespace engine
