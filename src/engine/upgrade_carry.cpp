/*
 * Carries the files an upgrade keeps from the old version into the new one.
 * CompleteUpgradeItemPaths first completes each item's From and To paths and can swap in the
 * user's VirtualStore copy. MoveUpgradeItemsToTemp then moves or copies each item's files into the
 * temporary upgrade folder as numbered .dat files and appends one list line per file.
 * RestoreUpgradeItems reads that list back and puts the files into this run's folder, or back at
 * their sources. Journal entries made at each step let a rollback undo it, and SetAside keeps
 * replaced files until the installation is complete.
 */
#include "engine/upgrade_carry.h"

#include <windows.h>

#include <vector>

#include "base/file_system.h"
#include "base/text.h"
#include "definition/definition_lines.h"
#include "engine/create_folder.h"
#include "engine/fault_points.h"
#include "engine/file_listing.h"
#include "engine/upgrade_forward.h"
#include "engine/upgrade_items.h"
#include "engine/upgrade_virtual_store.h"
#include "fileio/code_pages.h"
#include "journal/stored_forms.h"

namespace engine {

namespace {

// The files one item carries, each with its place in the new version.
struct ItemFile {
    std::wstring source, target;
};
// Without a pattern, every file goes to item.To. With one, the target is the target folder plus
// the source's tail after the source folder; for example, source folder "C:\Old\D", source
// "C:\Old\D\a\b.txt" and target folder "C:\New\D" give "C:\New\D\a\b.txt".
std::vector<ItemFile> FilesOfItem(const definition::UpgradeFileItem& item) {
    const UpgradeItemShape shape = ShapeOf(item);
    std::vector<ItemFile> files;
    for (const std::wstring& source : FilesOfUpgradeItem(item)) {
        if (shape.pattern.empty()) files.push_back({source, item.To});
        else files.push_back({source, shape.targetFolder + source.substr(shape.sourceFolder.size())});
    }
    return files;
}

// At the start of a run no log is open yet: what the recovery did is kept
// for the log the installation opens.
void Log(RunState& s, const std::wstring& text) {
    // The notes wait in LogNotes in order; once the log is open, text goes straight to it.
    if (!s.log.IsOpen()) s.LogNotes.push_back(text);
    else s.log.WriteEvent(text);
}

// Scans the whole journal, rollback-only entries included, for an installed entry with this path,
// ignoring case.
bool JournalInstalled(const RunState& s, const std::wstring& path) {
    bool installed = false;
    s.journal.ForEachChange([&](const journal::Change& change) {
        installed = installed || (change.kind == journal::ChangeKind::FileInstalled && base::EqualsNoCase(change.path, path));
    });
    return installed;
}

// A read failure arrives as a RuntimeError; RestoreUpgradeItems and UpgradeTempProduct catch it.
std::vector<std::wstring> ReadLines(RunState& s, const std::wstring& path) {
    return definition::SplitDefinitionLines(s.files.GetContents(path, fileio::kCodePageAuto).text);
}

// Moves a target under the folder the list was written for into this run's install folder. For
// example, listed "D:\Old", install "C:\New" and target "D:\Old\x.ini" give "C:\New\x.ini".
// Targets elsewhere come back unchanged.
std::wstring InFolderOfThisRun(const RunState& s, const std::wstring& target, const std::wstring& listedFolder) {
    if (listedFolder.empty() || base::EqualsNoCase(listedFolder, s.InstallFolder)) return target;
    const std::wstring prefix = base::WithoutTrailingBackslash(listedFolder) + L"\\";
    if (!base::StartsWithNoCase(target, prefix)) return target;
    return base::JoinPath(s.InstallFolder, target.substr(prefix.size()));
}

// With MOVEFILE_COPY_ALLOWED a move across volumes copies and then deletes; with
// MOVEFILE_WRITE_THROUGH the call returns only once that is on disk.
bool Move(const std::wstring& from, const std::wstring& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
}

// A recursive item's folders its files left, deepest first; the item's
// own folder too when nothing is left in it.
void RemoveEmptiedFolders(RunState& s, const UpgradeItemShape& shape) {
    Log(s, L" - Removing original file/folder: " + shape.sourceFolder);
    // The list is walked backward, and RemoveDirectory fails on a folder that still holds
    // anything, so only emptied folders go; failures are silent.
    std::vector<ListedFolder> folders = ListFoldersRecursively(shape.sourceFolder, kMaxListedFolders, false);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (::RemoveDirectoryW(it->path.c_str())) Log(s, L" - Removing original folder: " + it->path);
}

// Out of the way until the installation is complete; a rollback puts it
// back.
void SetAside(RunState& s, const std::wstring& path) {
    // Attributes are cleared so a read-only file can move, and a leftover file at the aside name
    // is deleted first. The journal entry is made before the move and retracted if the move fails,
    // so the journal keeps only set-asides that happened.
    const std::wstring aside = journal::SetAsideName(path);
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    base::DeleteFileQuietly(aside);
    const journal::Journal::Id id = s.journal.Record({journal::ChangeKind::FileSetAside, path, aside});
    if (!Move(path, aside)) s.journal.Retract(id);
}

// The new records list a carried file by the old records' line for it,
// with that line's marks, at its new place.
journal::Change InstalledLine(const CarriedFileLine& line, const std::wstring& destination) {
    // With an old line, its parsed form keeps that line's marks; without one, a default Change is
    // used. In both cases the kind and path are then overwritten.
    journal::Change change = line.originalUninstallLine.empty() ? journal::Change{}
                                                                : journal::ParseFileLine(line.originalUninstallLine);
    change.kind = journal::ChangeKind::FileInstalled;
    change.path = destination;
    return change;
}

}  // namespace

std::wstring UpgradeTempFolder(const RunState& s) { return base::JoinPath(s.TempFolder, kUpgradeTempName); }

std::wstring CarriedFileText(const CarriedFileLine& line) {
    // The line format is temp<TO>target<ORIGSOURCE>source, with <ORIGREM> and the old line added
    // only when there is one; ParseCarriedFileLine reads it back.
    std::wstring text = line.tempFile + L"<TO>" + line.target + L"<ORIGSOURCE>" + line.originalSource;
    if (!line.originalUninstallLine.empty()) text += L"<ORIGREM>" + line.originalUninstallLine;
    return text;
}

std::optional<CarriedFileLine> ParseCarriedFileLine(std::wstring_view text) {
    const std::size_t to = base::FindNoCase(text, L"<TO>");
    const std::size_t orig = base::FindNoCase(text, L"<ORIGSOURCE>");
    // The markers are found ignoring case, and <TO> must come before <ORIGSOURCE>; 4, 12 and 9
    // below are the markers' lengths.
    if (to == std::wstring_view::npos || orig == std::wstring_view::npos || orig < to) return std::nullopt;
    CarriedFileLine line;
    line.tempFile = base::TrimmedCopy(text.substr(0, to));
    line.target = base::TrimmedCopy(text.substr(to + 4, orig - to - 4));
    std::wstring_view rest = text.substr(orig + 12);
    const std::size_t rem = base::FindNoCase(rest, L"<ORIGREM>");
    // With no <ORIGREM>, rem is npos and the whole rest is the source.
    line.originalSource = base::TrimmedCopy(rest.substr(0, rem));
    if (rem != std::wstring_view::npos) line.originalUninstallLine = base::TrimmedCopy(rest.substr(rem + 9));
    // For example, "1.dat<TO>C:\N\a<ORIGSOURCE>C:\O\a" gives temp "1.dat", target "C:\N\a" and
    // source "C:\O\a". An empty field rejects the line.
    if (line.tempFile.empty() || line.target.empty() || line.originalSource.empty()) return std::nullopt;
    return line;
}

// Paths with a colon, or already containing the folder, are kept. A relative path gets "\" between
// the two: "C:\App" and "d\x.ini" give "C:\App\d\x.ini". A single leading backslash is joined
// directly, "\x.ini" giving "C:\App\x.ini", and a leading double backslash is kept.
std::wstring UpgradePathIn(const std::wstring& folder, const std::wstring& path) {
    if (path.find(L':') != std::wstring::npos || base::ContainsNoCase(path, folder)) return path;
    if (path.empty() || path[0] != L'\\') return folder + L"\\" + path;
    if (path.size() < 2 || path[1] != L'\\') return folder + path;
    return path;
}

void CompleteUpgradeItemPaths(RunState& s) {
    Log(s, L" - Insert old version/new version paths into the upgrade files if not specified");
    for (definition::UpgradeFileItem& item : s.items.UpgradeFileItems) {
        // Sources are completed against the old version's folder and targets against this run's.
        item.From = UpgradePathIn(s.FoundFolder, item.From);
        item.To = UpgradePathIn(s.InstallFolder, item.To);
    }
    // What the old program wrote to its folder without administrator
    // rights is in the user's VirtualStore (Windows Vista and later): that
    // copy is the user's, the one in the folder was never changed.
    if (s.os.OsMajor > 5 && !s.NoVirtualStoreProcess) {
        VirtualStorePlaces places;
        places.oldFolder = s.FoundFolder;
        places.programFiles = s.ProgramFilesFolder;
        places.roots = VirtualStoreRoots(s.LocalAppDataFolder);
        places.exists = [](const std::wstring& path) {
            return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        };
        for (definition::UpgradeFileItem& item : s.items.UpgradeFileItems)
            if (const auto copy = VirtualStoreSource(item.From, places)) item.From = *copy;
    }
    s.log.Write(L"");
}

bool MoveUpgradeItemsToTemp(RunState& s, const std::vector<std::size_t>& items) {
    const std::wstring folder = UpgradeTempFolder(s);
    const std::wstring list = base::JoinPath(folder, kUpgradeListName);
    // Files are copied when the old version stays or the package forces copies; otherwise they are
    // moved.
    const bool copy = s.UpgradeLeaveOld || s.UpgradeForceCopy;
    // Copied because the package asks for copies, the originals go all the
    // same when the old version goes; each is in the journal, so a rollback
    // carries it back from the temporary area.
    const bool removeOriginals = s.UpgradeForceCopy && !s.UpgradeLeaveOld;
    const int slot = s.files.FreeSlot();
    if (slot == 0) throw base::RuntimeError(67, L"MoveUpgradeItemsToTemp", L"Too many files");
    // The definition's code page, or UTF-16 LE when it has none.
    const std::int32_t codePage = s.DefinitionCodePage != 0 ? s.DefinitionCodePage : fileio::kCodePageUtf16Le;
    if (base::FileExistsPlain(list)) {
        s.files.OpenForAppend(list, slot, codePage, false);
    } else {
        s.files.OpenForOutput(list, slot, codePage, true);
        s.files.WriteText(slot, s.ProgramName + s.VersionSuffix, codePage, true);
    }
    Log(s, L" - Note: No upgrade errors will be shown here - any errors will be shown in the Postcopy Upgrade "
           L"processing section below");
    // The counter lives in the run state, so temporary names continue across calls: 1.dat, 2.dat,
    // and so on.
    int& number = s.run.upgrade.carriedFiles;
    for (const std::size_t index : items) {
        const definition::UpgradeFileItem& item = s.items.UpgradeFileItems[index];
        const UpgradeItemShape shape = ShapeOf(item);
        Log(s, L" - UpgradeProcess: " + UpgradeItemText(item));
        // Items the records already handle are logged and skipped without any transfer.
        if (item.Mode == definition::UpgradeMode::KeptByRecords || item.Mode == definition::UpgradeMode::StaysInPlace) {
            Log(s, L" - Upgrade item already processed via kvxun. No copying will occur.");
            continue;
        }
        const std::vector<ItemFile> files = FilesOfItem(item);
        if (files.empty()) {
            Log(s, (shape.pattern.empty() ? L" - The following file does not exist and will not be upgraded: "
                                          : L" - No files exist for the following item and will not be upgraded: ") +
                       item.From);
            continue;
        }
        for (const ItemFile& file : files) {
            const std::wstring temp = base::JoinPath(folder, std::to_wstring(++number) + L".dat");
            // The entry is made before the transfer and retracted when nothing needs putting back:
            // a failed move, or a copy that leaves the original in place.
            journal::Change change{journal::ChangeKind::FileCarried, file.source, temp};
            change.rollbackOnly = true;
            const journal::Journal::Id id = s.journal.Record(change);
            bool done = false;
            if (copy) {
                Log(s, L" - UpgradeCopy: " + file.source + L"<TO>" + temp);
                done = ::CopyFileW(file.source.c_str(), temp.c_str(), FALSE) != 0;
                if (!done) Log(s, L" - Error: The copy attempt failed on the above item.");
                if (done && removeOriginals) {
                    Log(s, L" - Removing original file: " + file.source);
                    ::SetFileAttributesW(file.source.c_str(), FILE_ATTRIBUTE_NORMAL);
                    ::DeleteFileW(file.source.c_str());
                } else {
                    // The original stays: nothing to put back.
                    s.journal.Retract(id);
                }
            } else {
                Log(s, L" - UpgradeMove: " + file.source + L"<TO>" + temp);
                done = Move(file.source, temp);
                if (!done) {
                    s.journal.Retract(id);
                    Log(s, L" - Error: The move & copy attempts both failed on the above item.");
                }
            }
            if (done) {
                // A file the old records list keeps its line in the new ones.
                const auto listed = s.run.upgrade.oldFileLines.find(base::UpperCase(file.source));
                const std::wstring line = listed == s.run.upgrade.oldFileLines.end() ? L"" : listed->second;
                // Only files that reached the temporary folder get a list line; a failed file
                // still used up its number.
                s.files.WriteText(slot, CarriedFileText({temp, file.target, file.source, line}), codePage, true);
            }
            // The fault point fires only after file number 1, the first file of the run.
            if (number == 1) CheckFaultPoint(FaultPoint::Upgrade, 2);
        }
        // A recursive item's emptied folders go only when its originals were moved or deleted.
        if (shape.recursive && (!copy || removeOriginals)) RemoveEmptiedFolders(s, shape);
    }
    s.files.Close(slot);
    // True once any file has been numbered in this run, even one whose transfer failed.
    return number > 0;
}

bool RestoreUpgradeItems(RunState& s, const std::wstring& folder, bool backToOriginal,
                         const std::wstring& listedInstallFolder) {
    const std::wstring list = base::JoinPath(folder, kUpgradeListName);
    std::vector<std::wstring> lines;
    try {
        lines = ReadLines(s, list);
    } catch (const base::RuntimeError&) {
        // An unreadable list counts as success only when the folder is gone, leaving nothing to
        // restore.
        return !base::FolderExists(folder);
    }
    bool failed = false;
    InPlaceUpgrade records = InPlaceUpgradeOf(s);
    const std::vector<std::wstring> oldFolders =
        backToOriginal ? std::vector<std::wstring>{} : ReadOldCreatedFolders(records);
    std::vector<std::wstring> copiedTemps;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const auto line = ParseCarriedFileLine(lines[n]);
        if (!line) continue;
        // Already put back (by the journal's undo) or never carried.
        if (!base::FileExistsPlain(line->tempFile)) continue;
        const std::wstring destination =
            backToOriginal ? line->originalSource : InFolderOfThisRun(s, line->target, listedInstallFolder);
        const std::wstring destinationFolder = FolderOfPath(destination);
        if (!base::FolderExists(destinationFolder)) {
            Log(s, L" - Target folder doesn't exist - creating: " + destinationFolder);
            // Going back, every missing prefix is created with a plain call; going forward,
            // CreateFolder is used.
            if (backToOriginal) {
                for (const std::wstring& prefix : FolderPrefixes(destinationFolder))
                    ::CreateDirectoryW(prefix.c_str(), nullptr);
            } else {
                CreateFolder(s, destinationFolder, nullptr, 1, false, false, 0);
            }
        }
        // Here only UpgradeForceCopy chooses copying; UpgradeLeaveOld plays no part in putting
        // files back.
        const bool copy = s.UpgradeForceCopy;
        if (!backToOriginal) {
            if (base::FileExistsPlain(destination)) {
                // The new version's own copy waits aside until the run is
                // complete, so a rollback can still put it back.
                Log(s, L" - Target file already exists - deleting current file: " + destination);
                SetAside(s, destination);
            }
            // The destination is journaled as installed only once. In move mode, a rollback-only
            // entry lets a rollback carry the file back to the temporary folder.
            if (!JournalInstalled(s, destination)) s.journal.Record(InstalledLine(*line, destination));
            if (!copy) {
                journal::Change carried{journal::ChangeKind::FileCarried, line->tempFile, destination};
                carried.rollbackOnly = true;
                s.journal.Record(carried);
            }
        } else if (base::FileExistsPlain(destination)) {
            // Going back, an existing file is deleted outright, with no set-aside.
            Log(s, L" - Target file already exists - deleting current file: " + destination);
            ::SetFileAttributesW(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(destination.c_str());
        }
        Log(s, (copy ? L" - UpgradeCopy: " : L" - UpgradeMove: ") + line->tempFile + L"<TO>" + destination);
        const bool moved = copy ? ::CopyFileW(line->tempFile.c_str(), destination.c_str(), FALSE) != 0
                                : Move(line->tempFile, destination);
        // The fault point is checked after the first list line's transfer, whether or not it
        // succeeded.
        if (!backToOriginal && n == 1) CheckFaultPoint(FaultPoint::Upgrade, 7);
        // A failed file is logged, the remaining lines still run, and the failed flag keeps the
        // list and folder.
        if (!moved) {
            const DWORD error = ::GetLastError();
            Log(s, L" - ERROR: Error relating to line: " + lines[n]);
            Log(s, L" - ERROR NUMBER/DESCRIPTION: " + std::to_wstring(error) + L" - the file could not be moved");
            Log(s, L" - Resuming control with next statement");
            failed = true;
            continue;
        }
        if (!backToOriginal) CarryOverCreatedFolders(records, oldFolders, destinationFolder);
        // Copied temporary files are handled only after the loop, once every line has been tried.
        if (copy) copiedTemps.push_back(line->tempFile);
    }
    for (const std::wstring& temp : copiedTemps) {
        Log(s, L" - Removing temp file (errors ignored): " + temp);
        // Carried forward, the file waits aside until the installation is
        // complete: a rollback takes it back from here.
        if (backToOriginal) base::DeleteFileQuietly(temp);
        else SetAside(s, temp);
    }
    if (failed) {
        Log(s, L" - Because there was at least 1 file error not relating to a file not found, the master upgrade "
               L"filelist was NOT removed");
        Log(s, L" - ERROR: Failed to remove Temporary upgrade folder: " + folder);
        Log(s, L" - This folder was not removed because there was at least 1 file that did seemed to not get correctly "
               L"transfered to the new location and likely still remains in the folder.");
        return false;
    }
    Log(s, L" - Removing the master upgrade filelist");
    // The list and the old-version removal file are deleted when going back or when already
    // absent; carrying forward, an existing one is set aside instead.
    for (const std::wstring& path : {list, base::JoinPath(folder, kOldVersionRemovalName)}) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (backToOriginal || !base::FileExistsPlain(path)) {
            base::DeleteFileQuietly(path);
            continue;
        }
        // Carried forward, the files come back here if the run is rolled
        // back: the list waits aside until the installation is complete.
        SetAside(s, path);
    }
    Log(s, L" - Attempting removal of the temporary upgrade folder: " + folder);
    // Removal succeeds only for an empty folder; a failure is not logged and the result is still
    // true.
    if (::RemoveDirectoryW(folder.c_str())) Log(s, L" - Successfully removed Temporary upgrade folder: " + folder);
    return true;
}

InPlaceUpgrade InPlaceUpgradeOf(RunState& s) {
    // The logger goes through Log, so notes written before the log opens are kept as well.
    return InPlaceUpgrade{[&s](const std::wstring& text) { Log(s, text); },
                          s.journal,
                          s.files,
                          s.items,
                          s.run.upgrade,
                          s.TempFolder,
                          s.old.uninstallDefinitionPath,
                          s.FoundFolder,
                          s.InstallFolder,
                          s.EngineVersion,
                          s.DefinitionCodePage,
                          s.UpgradeForceCopy,
                          s.UpgradeLeaveOld};
}

std::wstring UpgradeTempProduct(RunState& s, const std::wstring& folder) {
    std::wstring list = base::JoinPath(folder, kUpgradeListName);
    // When the list itself is gone, its set-aside name is read instead; an empty or unreadable
    // list gives an empty product.
    if (!base::FileExistsPlain(list)) list = journal::SetAsideName(list);
    try {
        const std::vector<std::wstring> lines = ReadLines(s, list);
        return lines.empty() ? std::wstring() : base::TrimmedCopy(lines.front());
    } catch (const base::RuntimeError&) {
        return {};
    }
}

}  // namespace engine
