/*
 * Installs the file phase's single-file, pattern and uninstaller items, and supplies the helpers
 * they share. For each file, the code decides from patch mode, the item's overwrite mode and
 * whether the target sits in the program folder whether an existing file is replaced. A replaced
 * file is backed up, has its attributes cleared and is deleted; a file in use is handed to the
 * in-use process instead of being copied. Every copy then goes through CopyItemFile, which
 * journals the target before copying. The redirection helpers keep PhaseState's bitness and
 * redirectionChanged in step with the system's 64-bit redirection.
 */
#include "engine/file_items.h"

#include <algorithm>
#include <vector>

#include "base/file_system.h"
#include "base/path_text.h"
#include "base/text.h"
#include "engine/create_folder.h"
#include "engine/driver_phases.h"
#include "engine/file_backups.h"
#include "engine/file_copy.h"
#include "engine/file_listing.h"
#include "engine/file_phase.h"
#include "fileio/file_version.h"
#include "engine/fonts.h"
#include "engine/in_use.h"
#include "engine/redirection.h"
#include "engine/rollback.h"
#include "base/version_compare.h"

namespace engine::files {

// Everything before the last backslash: "C:\App\a.dll" gives "C:\App". A path with no backslash
// gives an empty folder, which EnsureTargetFolder treats as nothing to make.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Everything after the last backslash, or the whole path when it has none: "C:\App\a.dll" gives
// "a.dll".
std::wstring NameOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Decides overwriting: inside the install folder, the session's overwriteAllowed rules rather than
// only the item's own overwrite mode.
bool InProgramFolder(const RunState& s, const std::wstring& path) {
    return base::PathIsInside(path, s.InstallFolder);
}

bool AccessViewAllows(RunState& s, const definition::FileItem& item) {
    // Only the values 32 and 64 restrict an item; any other value lets it through without a log
    // line.
    if (item.AccessView != 32 && item.AccessView != 64) return true;
    const std::wstring bits = std::to_wstring(item.AccessView);
    // The item passes only when an AccessFolder was recorded and AccessBits equals the item's
    // bitness as text. A 64 item is skipped when AccessBits is "32".
    const bool found = !s.AccessFolder.empty() && s.AccessBits == bits;
    s.log.WriteEvent(found ? L" - Flag acc" + bits + L" found and Access " + bits + L"bit was found - proceeding."
                                    : L" - Flag acc" + bits + L" found but Access " + bits +
                                          L"bit NOT found - ignoring this item.");
    return found;
}

namespace {

// Logs the text and then throws. The thrown text drops the three leading characters, the " - "
// that every caller's log line starts with. The error code is whatever the system last reported.
[[noreturn]] void RedirectionFailed(RunState& s, const std::wstring& text) {
    s.log.WriteEvent(text);
    throw FatalFileError(static_cast<std::int32_t>(::GetLastError()), L"RunFileInstallation", text.substr(3));
}

}  // namespace

void RestorePackageRedirection(PhaseState& st, bool atPhaseEnd) {
    RunState& s = st.s;
    // Nothing is undone unless an earlier item switched redirection, and a 32-bit system has no
    // redirection to restore.
    if (!st.redirectionChanged || !s.os.OsIs64Bit) return;
    const wchar_t* what = atPhaseEnd ? L"system file" : L"file";
    // The package's own setting decides the direction. A 32-bit installation runs with redirection
    // on, so it is turned back on; a 64-bit installation runs with it off, so it is turned off
    // again.
    if (!s.InstallAs64Bit) {
        s.log.WriteEvent(std::wstring(L" - Previously a ") + what +
                                      L" turned off 64-bit filesystem redirection so it must be re-enabled");
        if (!st.s.redirection.SetOff(false))
            RedirectionFailed(s, L" - ERROR: 64-bit redirection could not be re-enabled.  Install MUST be cancelled as "
                                 L"the installation otherwise will not be correct!");
        s.log.WriteEvent(L" - 64-bit filesystem redirection turned back on successfully");
    } else {
        s.log.WriteEvent(std::wstring(L" - Previously a ") + what +
                                      L" turned on 64-bit filesystem redirection so it must be turned back off");
        if (!st.s.redirection.SetOff(true))
            RedirectionFailed(s, L" - ERROR: 64-bit redirection could not be turned back off.  Install MUST be "
                                 L"cancelled as the installation otherwise will not be correct!");
        s.log.WriteEvent(L" - 64-bit filesystem redirection turned back off successfully");
    }
    // Cleared only after a successful restore, so a second call before the next switch does
    // nothing.
    st.redirectionChanged = false;
}

void SwitchRedirectionForItem(PhaseState& st, bool turnOff) {
    RunState& s = st.s;
    if (turnOff) {
        s.log.WriteEvent(L" - Turning off 64-bit filesystem redirection");
        if (!st.s.redirection.SetOff(true))
            RedirectionFailed(s, L" - ERROR: 64-bit redirection could not be disabled.  Install MUST be cancelled as "
                                 L"the installation otherwise will not be correct!");
        s.log.WriteEvent(L" - 64-bit filesystem redirection turned off successfully");
        // With redirection off, the item sees the real 64-bit system folder, so later steps for it
        // (in-use handling, the journal's view) treat it as 64-bit. With redirection on, they
        // treat it as 32-bit.
        st.bitness = 64;
    } else {
        s.log.WriteEvent(L" - Turning on 64-bit filesystem redirection");
        if (!st.s.redirection.SetOff(false))
            RedirectionFailed(s, L" - ERROR: 64-bit redirection could not be enabled.  Install MUST be cancelled as "
                                 L"the installation otherwise will not be correct!");
        s.log.WriteEvent(L" - 64-bit filesystem redirection turned on successfully");
        st.bitness = 32;
    }
    // Marks the switch so RestorePackageRedirection puts the package's setting back before the
    // next item and at the phase end.
    st.redirectionChanged = true;
}

bool EnsureTargetFolder(PhaseState& st, const definition::FileItem& item, const std::wstring& folder) {
    RunState& s = st.s;
    // A path with no folder part, or a folder that already exists, needs nothing.
    if (folder.empty() || base::FolderExists(folder)) return true;
    s.log.WriteEvent(L" - The target folder does not exist");
    s.log.WriteEvent(L" - Creating target folder: " + folder);
    const DWORD sourceAttributes = ::GetFileAttributesW(FolderOf(item.SourcePath).c_str());
    // The new folder takes the attributes of the source file's folder. When the source is flagged
    // as from CD, or its folder's attributes cannot be read, no attributes are passed.
    const bool copyAttributes = !s.FromCdFlag && sourceAttributes != INVALID_FILE_ATTRIBUTES;
    return CreateFolder(s, folder, &item, 0, false, copyAttributes, copyAttributes ? sourceAttributes : 0);
}

bool RemoveForReplacement(PhaseState& st, const definition::FileItem& item, const std::wstring& source,
                          const std::wstring& target, bool versioned, bool noRegister) {
    RunState& s = st.s;
    // True means the target is gone and the caller may copy; a target that is already missing
    // counts the same.
    if (::DeleteFileW(target.c_str())) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    // The file is in use.  A current-user installation cannot ask for a
    // replacement at restart, so it cannot install this file at all.
    if (s.InstallScope == 2)
        throw FatalFileError(static_cast<std::int32_t>(error), L"RunFileInstallation",
                             L"The file is in use and cannot be replaced: " + target);
    // Each in-use file gets its own number from this counter, which is passed to InUseProcess.
    // False is returned whatever InUseProcess did, so the caller skips its own copy.
    ++s.run.inUse.counter;
    // Only a versioned file passes the item's bitness and the noRegister flag; any other file is
    // handed over as unversioned, 32-bit and registered.
    if (versioned) {
        s.log.WriteEvent(st.bitness == 64 ? L" - Call InUseProcess (64-bit)" : L" - Call InUseProcess (32-bit)");
        Step(st, item,
             [&] { InUseProcess(s, s.run.inUse.counter, source, target, true, st.bitness == 64, noRegister); });
    } else {
        Step(st, item, [&] { InUseProcess(s, s.run.inUse.counter, source, target, false, false, false); });
    }
    s.log.WriteEvent(L" - Done processing this file");
    return false;
}

bool CopyItemFile(PhaseState& st, const definition::FileItem& item, const std::wstring& source,
                  const std::wstring& target, CopyRecord record, std::int64_t sourceSize) {
    RunState& s = st.s;
    // The target is journaled before the copy starts, so a rollback also covers a file a failing
    // copy left behind. View 64 marks a file written with redirection off; 0 marks the default
    // view.
    journal::Change change{journal::ChangeKind::FileInstalled, target};
    change.view = st.bitness == 64 ? 64 : 0;
    // RollbackOnly is the uninstaller's record kind; every other caller in this file passes
    // Listed.
    change.rollbackOnly = record == CopyRecord::RollbackOnly;
    s.journal.Record(std::move(change));
    bool copied = false;
    const int failedBefore = st.failedSteps;
    Step(st, item, [&] {
        // The copy is verified by size. Attributes are cleared for a CD source and the item's
        // attributes are applied. A file above the session's move threshold may be moved, and the
        // bytes count as work done.
        copied = BestFileCopy(s, source, target, true, s.FromCdFlag, item.Attributes, s.FileMoveThreshold, sourceSize,
                              CopyCounting::Counted);
    });
    // Each file counts as one unit of work on the front end, whether or not the copy worked.
    if (s.frontEnd) s.frontEnd->WorkDone(0, 1);
    if (!copied) {
        s.log.WriteEvent(L" - Warning: File was not copied successfully.");
        // A copy that returned false without Step counting a failure is counted here, so a failed
        // file adds exactly one to failedSteps.
        if (st.failedSteps == failedBefore) ++st.failedSteps;
    }
    return copied;
}

namespace {

void InstallFontFile(PhaseState& st, const std::wstring& target, bool single) {
    RunState& s = st.s;
    // InstallFont's result: above 0 means added, -2 means already in the system font table,
    // anything else is a failure. single only picks log wording that also mentions registration.
    const int added = InstallFont(s, target, NameOf(target));
    if (added > 0)
        s.log.WriteEvent(single ? L" - Font was seemingly successfully added/registered."
                                         : L" - Font was seemingly successfully added.");
    else if (added == -2)
        s.log.WriteEvent(L" - Note: Font was already seemingly installed in the system font table, so "
                                  L"install was not attempted.");
    else
        s.log.WriteEvent(single ? L" - Warning: Font was seemingly NOT added/registered."
                                         : L" - Warning: Font was seemingly NOT added.");
}

// A patch gives the new file the attributes of the one it replaced.
void PatchAttributeStep(RunState& s, const definition::FileItem& item, const std::wstring& target,
                        DWORD attributes) {
    s.log.WriteEvent(L" - Since this is a patch install, we're going to set the file attributes to match "
                              L"the overwritten file");
    // An item whose attributes are -1 keeps whatever attributes the copy left.
    if (item.Attributes == -1) return;
    s.log.WriteEvent(L" - File attributes to set: " + std::to_wstring(attributes));
    ::SetFileAttributesW(target.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
    const DWORD now = ::GetFileAttributesW(target.c_str());
    // Only the low eight bits are compared. For example, 0x21 (read-only and archive) checks as
    // set when the file reads back as 0x21, even if higher bits are also on.
    s.log.WriteEvent((now & 0xFF) == (attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes)
                                  ? L" - Attributes set"
                                  : L" - Attributes NOT set");
}

// Clears an existing file's attributes (returning them) before it is
// backed up and replaced.
DWORD TakeAttributes(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    // An unreadable file gives 0, and FILE_ATTRIBUTE_NORMAL also maps to 0, so 0 means there is
    // nothing to put back.
    if (attributes == INVALID_FILE_ATTRIBUTES) attributes = 0;
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
    if (attributes == FILE_ATTRIBUTE_NORMAL) attributes = 0;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return attributes;
}

// The backup is taken while the file still has its attributes, so that a
// restore gives them back with the content.  A backup that fails ends the
// item whatever its error mode: the original must not be touched without one.
DWORD BackUpThenTakeAttributes(RunState& s, const std::wstring& target) {
    BackupOverwritten(s, target, NameOf(target));
    return TakeAttributes(target);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One file of a pattern item (not a library).  In a folder this item has
// just made, nothing can be there yet: asking would cost a failed look-up
// per file, a good part of a small file's copy.
void InstallPatternFile(PhaseState& st, const definition::FileItem& item, const std::wstring& base,
                        const std::wstring& source, const std::wstring& target, std::int64_t sourceSize,
                        bool inNewFolder) {
    RunState& s = st.s;
    const bool patch = phases::IsPatch(s);
    // In a folder this item just made, the existence check is skipped and the file is copied as
    // new.
    const bool exists = !inNewFolder && Exists(target);
    DWORD attributes = 0;
    // A patch overwrites any existing file regardless of overwrite settings, and gives the new
    // copy the old file's attributes.
    if (patch) {
        if (!exists) {
            s.log.WriteEvent(L" - Patch Copy file: " + source + L"<TO>" + target);
            CopyItemFile(st, item, source, target, CopyRecord::Listed, sourceSize);
            return;
        }
        s.log.WriteEvent(L" - This is a patch install and file already exists - we're gonna overwrite it.");
        s.log.WriteEvent(L" - Change original file attribute to normal");
        ++s.run.filesDone.overwrittenFiles;
        attributes = BackUpThenTakeAttributes(s, target);
        s.log.WriteEvent(L" - Remove original file");
        // False means the file was in use and went to the in-use process, so the copy and
        // attribute steps are skipped.
        if (!RemoveForReplacement(st, item, source, target, false, false)) return;
        s.log.WriteEvent(L" - Patch Copy file: " + source + L"<TO>" + target);
        CopyItemFile(st, item, source, target, CopyRecord::Listed, sourceSize);
        PatchAttributeStep(s, item, target, attributes);
        return;
    }
    if (exists) {
        // The test uses the item's target base folder, not the file's own path, so one answer
        // holds for every file of the item.
        const bool inProgram = InProgramFolder(s, base);
        // Overwriting in the program folder when the session disallows it stops the whole pattern
        // item: goBack ends InstallPattern's loops.
        if (!st.overwriteAllowed && inProgram) {
            s.log.WriteEvent(L" - File: " + target + L" already exists in program folder and overwriting "
                                      L"was disallowed - we're going to abort and bring up message.");
            st.goBack = true;
            return;
        }
        // Otherwise a file is replaced only in the program folder with overwriting allowed, or
        // anywhere when the item's overwrite mode is 1. In every other case the existing file
        // stays.
        if (!((st.overwriteAllowed && inProgram) || item.OverwriteMode == 1)) {
            s.log.WriteEvent(L" - File: " + target + L" already exists in the folder. Overwrite mode is not "
                                      L"enabled, so this file will not be overwritten. This may possibly lead to "
                                      L"unpredictable results for the user.");
            return;
        }
        s.log.WriteEvent(L" - File: " + target + L" already exists in the folder. Since overwrite mode is "
                                  L"enabled or automatically allowed, we will overwrite the existing file.");
        ++s.run.filesDone.overwrittenFiles;
        s.log.WriteEvent(L" - Change original file attribute to normal");
        // The returned attributes are not kept: outside a patch, the new copy keeps whatever the
        // copy gives it.
        BackUpThenTakeAttributes(s, target);
        s.log.WriteEvent(L" - Remove original file");
        if (!RemoveForReplacement(st, item, source, target, false, false)) return;
    }
    s.log.WriteEvent(L" - Copy file: " + source + L"<TO>" + target);
    CopyItemFile(st, item, source, target, CopyRecord::Listed, sourceSize);
    // In a fonts phase each file is also added as a font, whatever the copy's result.
    if (st.fontsMode) InstallFontFile(st, target, false);
}

}  // namespace

void InstallSingleFile(PhaseState& st, definition::FileItem& item) {
    RunState& s = st.s;
    const std::wstring& target = item.TargetPath;
    s.log.WriteEvent(L" - File is not a system file");
    // A false return ends the item; the error is kept in the session.
    if (!EnsureTargetFolder(st, item, FolderOf(target))) return;
    const bool patch = phases::IsPatch(s);
    // The item itself is changed: a patch forces overwriting. For a file already in the program
    // folder, the session's overwriteAllowed then overrides that setting, patch or not.
    if (patch) item.OverwriteMode = 1;
    const bool exists = Exists(target);
    if (exists && InProgramFolder(s, target)) item.OverwriteMode = st.overwriteAllowed ? 1 : 0;
    DWORD attributes = 0;
    // An existing file with overwriting on is backed up, has its attributes cleared and is
    // deleted, then copied below. An in-use file ends the item after it is handed to the in-use
    // process.
    if (exists && item.OverwriteMode == 1) {
        ++s.run.filesDone.overwrittenFiles;
        s.log.WriteEvent(L" - The file already exists but this is either a patch install or overwriting has "
                                  L"otherwise been enabled or allowed");
        s.log.WriteEvent(L" - Change original file attribute to normal");
        attributes = BackUpThenTakeAttributes(s, target);
        s.log.WriteEvent(L" - Original file attributes: " + std::to_wstring(attributes));
        s.log.WriteEvent(L" - Remove original file");
        if (!RemoveForReplacement(st, item, item.SourcePath, target, false, false)) return;
    } else if (exists) {
        s.log.WriteEvent(L" - File already exists. Overwrite mode is not enabled or was disallowed, so this "
                                  L"file will not be overwritten. This may possibly lead to unpredictable results for "
                                  L"the user.");
        return;
    }
    s.log.WriteEvent(L" - Copying file");
    if (CopyItemFile(st, item, item.SourcePath, target, CopyRecord::Listed))
        s.log.WriteEvent(L" - File copied successfully");
    if (st.fontsMode) InstallFontFile(st, target, true);
    // Attributes are restored only in a patch that replaced a file; a newly added file keeps those
    // the copy gave it.
    if (patch && exists) PatchAttributeStep(s, item, target, attributes);
}

void InstallPattern(PhaseState& st, const definition::FileItem& item) {
    RunState& s = st.s;
    s.log.WriteEvent(L" - File is not a system file");
    std::wstring source = item.SourcePath;
    // A source ending in <RECURSIVE> (any case) walks subfolders too. The marker's 11 characters
    // are cut off, so "D:\pkg\*.*<RECURSIVE>" becomes "D:\pkg\*.*".
    const bool recursive = base::EndsWithNoCase(source, L"<RECURSIVE>");
    if (recursive) source.resize(source.size() - 11);
    s.log.WriteEvent(recursive ? L" - Multiple files detected to be copied RECURSIVELY"
                                        : L" - Multiple files detected to be copied (non-recursive)");
    const std::wstring sourceFolder = FolderOf(source);
    // The source's last part holds one or more semicolon-separated patterns, such as
    // "*.dll;*.ocx".
    const std::vector<std::wstring> patterns = SplitPatterns(NameOf(source));
    std::wstring base = item.TargetPath;
    // A target ending in a pattern, such as "C:\App\*.dll", is cut to its folder "C:\App". A
    // trailing backslash is then dropped, so the joins below give a single separator.
    if (NameOf(base).find(L"*.") != std::wstring::npos) base = FolderOf(base);
    base = base::WithoutTrailingBackslash(base);

    std::vector<ListedFolder> folders;
    if (recursive) {
        s.log.WriteEvent(L" - Looking for subfolders for recursive copy");
        // Reading a folder costs about as much as copying a small file, so a
        // pattern taking every file keeps what this walk saw.
        folders = ListFoldersRecursively(sourceFolder, kMaxListedFolders, MatchesEveryFile(patterns));
        // Past the created-folder limit the walk's folders are still used; the message only
        // informs.
        if (folders.size() > kMaxCreatedFolders) {
            const std::wstring text = L"CRITICAL ERROR: More than 30,000 subfolders were found in " + sourceFolder +
                                      L". This is more than KVX Setup can handle.";
            s.log.WriteEvent(L" - " + text);
            // Nobody could answer a box in a silent run; the log has it.
            if (s.RunMode != definition::RunMode::Silent) s.notices.ShowSystemBox(text, L"Error");
        }
        s.log.WriteEvent(L" - End looking for subfolders for recursive copy");
    } else if (base::FolderExists(sourceFolder)) {
        // Without recursion only the source folder itself is read, and only when it exists.
        folders.push_back({sourceFolder, {}, {}, false});
    }
    s.log.WriteEvent(L" - Go through each file and copy one by one");
    if (folders.empty()) s.log.WriteEvent(L" - No folders found - skipping");

    std::vector<int> points;
    // Only the first pattern item of the phase spreads the remaining progress steps over its
    // folders; later pattern items advance none.
    if (!st.folderStepsTaken) {
        st.folderStepsTaken = true;
        points = FolderProgressPoints(static_cast<int>(folders.size()), st.remainingSteps);
    }
    std::size_t nextPoint = 0;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < folders.size() && !st.goBack; ++i) {
        // Points hold 1-based folder counts at which progress moves one step, so a point of 3
        // advances progress as the third folder begins.
        if (nextPoint < points.size() && points[nextPoint] == static_cast<int>(i + 1)) {
            ++nextPoint;
            ++st.folderStepsMade;
            phases::AdvanceProgress(s);
        }
        const std::wstring& folder = folders[i].path;
        // Every listed folder starts with the source folder, so its tail is grafted onto the
        // target. Source "D:\pkg", folder "D:\pkg\sub\a" and base "C:\App" give "C:\App\sub\a".
        const std::wstring targetFolder = base + folder.substr(sourceFolder.size());
        const bool newFolder = !base::FolderExists(targetFolder);
        if (newFolder) {
            s.log.WriteEvent(L" - Creating target folder: " + targetFolder);
            const DWORD attributes = ::GetFileAttributesW(folder.c_str());
            const bool copyAttributes = !s.FromCdFlag && attributes != INVALID_FILE_ATTRIBUTES;
            // A folder that cannot be made ends the whole item.
            if (!CreateFolder(s, targetFolder, &item, 0, false, copyAttributes, copyAttributes ? attributes : 0))
                return;
        }
        const std::vector<ListedFile> files =
            folders[i].filesKept ? folders[i].TakeFiles() : MatchingFiles(folder, patterns);
        for (const ListedFile& file : files) {
            // The count runs across all folders. Once it passes kMaxListedFiles, this folder and
            // every later one copy no more files, though later target folders are still made.
            if (++listed > kMaxListedFiles) break;
            const std::wstring from = base::JoinPath(folder, file.name);
            const std::wstring to = base::JoinPath(targetFolder, file.name);
            // The session's own log file is never copied when it lies in the source tree.
            if (!s.LogPath.empty() && base::EqualsNoCase(from, s.LogPath)) continue;
            // Files IsVersionedLibrary accepts go to InstallVersionedLibrary instead of the
            // pattern-file rules.
            if (IsVersionedLibrary(to)) {
                InstallVersionedLibrary(st, item, from, to, false);
                continue;
            }
            InstallPatternFile(st, item, base, from, to, file.size, newFolder);
            // A goBack set by a disallowed overwrite ends the item at once.
            if (st.goBack) return;
        }
    }
}

void InstallUninstaller(PhaseState& st, const definition::FileItem& item) {
    RunState& s = st.s;
    const std::wstring& source = item.SourcePath;
    const std::wstring& target = item.TargetPath;
    s.log.WriteEvent(L" - This is the uninstall file");
    s.log.WriteEvent(L" - Check to see if uninstall file already exists");
    // The uninstall definition file lists the uninstaller on a line of its
    // own; the journal has it for a rollback.
    auto copy = [&] {
        s.log.WriteEvent(L" - Copy the source Uninstall file to the target");
        CopyItemFile(st, item, source, target, CopyRecord::RollbackOnly);
    };
    if (Exists(target)) {
        s.log.WriteEvent(L" - Uninstall file already exists");
        s.log.WriteEvent(L" - Getting version info of the SOURCE Uninstall file");
        const std::optional<std::wstring> sourceVersion = fileio::ReadFileVersion(source);
        s.log.WriteEvent(L" - Source version: " + sourceVersion.value_or(L""));
        s.log.WriteEvent(L" - Getting version info of the already existing Uninstall file");
        const std::optional<std::wstring> targetVersion = fileio::ReadFileVersion(target);
        s.log.WriteEvent(L" - Target version: " + targetVersion.value_or(L""));
        // When either version cannot be read, the existing uninstaller is kept without comparing.
        if (sourceVersion && targetVersion) {
            // By the log texts, -1 from CompareVersions is read as equal versions and 0 as an
            // older source; any other result replaces the existing file.
            const int result = base::CompareVersions(*sourceVersion, *targetVersion).result;
            if (result == -1) {
                s.log.WriteEvent(L" - They are the same versions - don't copy this file");
            } else if (result == 0) {
                s.log.WriteEvent(L" - The source is older than the already existing file - don't copy");
            } else {
                s.log.WriteEvent(L" - The source Uninstall file is a greater version than the already existing one");
                // Normal attributes let a read-only uninstaller be deleted before the copy.
                s.log.WriteEvent(L" - Set file attributes of already existing Uninstall file to normal");
                ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
                s.log.WriteEvent(L" - Delete the already existing Uninstall file");
                ::DeleteFileW(target.c_str());
                copy();
            }
        }
    } else {
        s.log.WriteEvent(L" - Uninstall file does not already exist");
        if (!EnsureTargetFolder(st, item, FolderOf(target))) return;
        copy();
    }
    // Whichever branch was taken, an installation without an uninstaller in place is rolled back
    // and the missing uninstaller is reported.
    if (!Exists(target)) {
        RollBackInstallation(s);
        phases::ReportUninstallerMissing(s);
    }
    s.log.WriteEvent(L" - Uninstall file processed successfully");
    s.log.WriteEvent(L" - Removing source uninstall file");
    base::DeleteFileQuietly(source);
}

}  // namespace engine::files
