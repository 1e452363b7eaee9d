/*
 * Runs the upgrade's steps around the old version's removal. PreinstallUpgradeProcessing decides
 * each item's mode with UpgradeTheFilesNoRemove and moves the items that go through the temporary
 * area. It then either leaves the old version or calls RemoveOldVersion, which puts the edited
 * records in place, launches the old uninstaller and waits for it. When that removal fails,
 * EndFailedUpgrade puts the user's files back and ends the run. After the new files are copied,
 * PostcopyUpgradeProcessing carries the kept items and brings the waiting files to the new place.
 * s.run.upgrade.itemsWaiting is shared by every step and tells whether user files sit in the
 * temporary area, so both the reversal and the carry forward test it.
 */
#include "engine/upgrade_old_version.h"

#include <windows.h>

#include <numeric>

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/notices.h"
#include "base/text.h"
#include "engine/detection.h"
#include "engine/fault_points.h"
#include "engine/patch_record.h"
#include "engine/rollback.h"
#include "engine/run_program.h"
#include "engine/upgrade_carry.h"
#include "engine/upgrade_forward.h"
#include "engine/upgrade_in_place.h"
#include "fileio/code_pages.h"
#include "journal/installed_record.h"
#include "records/add_remove_programs.h"
#include "records/companions.h"
#include "records/installed_products.h"

namespace engine {

namespace {

using definition::LangString;

void Log(RunState& s, const std::wstring& text) { s.log.WriteEvent(text); }

// The parse's runtime error is swallowed, so an unreadable record and one that parses to nothing
// end the same way: the installation is rolled back and the run stops with
// kExitOldRegistryUnreadable.
void CollectOldRegistryLines(RunState& s) {
    std::optional<journal::InstalledRecord> record;
    try {
        record = journal::ParseInstalledRecord(s.files.GetContents(s.old.uninstallDefinitionPath, fileio::kCodePageAuto).text);
    } catch (const base::RuntimeError&) {
    }
    if (record) {
        s.OldRegistryLines = OldRegistryLinesOf(*record);
        return;
    }
    RollBackInstallation(s);
    base::Stop(s.notices, s.LangText(LangString::InstallError),
               L"An error occurred while getting the old version's registry lines.", base::kExitOldRegistryUnreadable);
}

// The old version's removal failed: the user's files go back where they
// were, and the run ends.
[[noreturn]] void EndFailedUpgrade(RunState& s, bool timeout, int exitCode) {
    // Only true when MoveUpgradeItemsToTemp reported files moved; otherwise there is nothing to
    // reverse and the run simply ends with the given exit code.
    if (s.run.upgrade.itemsWaiting) {
        s.notices.Tell(s.LangText(LangString::UpgradeReversalNotice));
        Log(s, L" - Now attempting to put back the upgraded files from the temp folder back to the original locations.");
        const std::wstring folder = UpgradeTempFolder(s);
        const std::wstring crash = timeout ? L"crash (timeout)" : L"crash";
        // Passed true here, the files go back to their original locations;
        // PostcopyUpgradeProcessing passes false to bring them to the new ones.
        if (RestoreUpgradeItems(s, folder, true)) {
            s.run.upgrade.itemsWaiting = false;
            const std::wstring done =
                L"Upgrade failed due to apparent uninstaller " + crash + L", but attempted upgrade reversal completed successfully.";
            Log(s, L" - " + done);
            s.notices.Report(L"The attempted upgrade reversal has completed successfully. When you click OK, Setup will end.",
                             done, L"", L"");
        } else {
            // The folder and its 'upgfilelist.dat' are named so the user can restore the numbered
            // files by hand.
            const std::wstring where =
                L". Inside that folder are numbered files - consult the 'upgfilelist.dat' file (Open in Notepad) in the "
                L"folder to determine the original filename/location of the file(s) and manually restore to avoid losing data!";
            const std::wstring failed = L"Upgrade failed due to apparent uninstaller " + crash +
                                        L", and attempted upgrade reversal also, at least partially, failed. There may "
                                        L"still be data in an intermediate state located at: " + folder + where;
            Log(s, L" - " + failed);
            // Shown even in a passive run: the user must know where the files
            // are.  A silent run has its report instead.
            s.notices.Report(L"The attempted upgrade reversal was NOT successful or was only partially successful.  You "
                             L"may still have data in an intermediate state located at: " + folder + where +
                                 L" When you click OK, Setup will end.",
                             failed, L"", L"");
        }
    }
    // The log is closed before End, which does not return, so the last lines above reach it.
    s.notices.CloseLog();
    s.notices.End(exitCode);
}

// The edited copy of an old record could not be made the original again:
// nothing can tell what the old uninstaller would do.
[[noreturn]] void EndFailedTransfer(RunState& s, const std::wstring& transfer) {
    const std::wstring text = L"ERROR: The following kvxun file could not be transferred: " + transfer;
    Log(s, L" - " + text + L". Install cannot continue.");
    // Rolled back before the stop, while the journal can still put replaced records back.
    RollBackInstallation(s);
    const std::wstring message = text + L".  Install cannot continue.";
    base::Stop(s.notices, message, message, base::kExitOldRecordsUnreadable);
}

// The items that go through the temporary area, or the others.
std::vector<std::size_t> ItemsWhere(const RunState& s, bool throughTemp) {
    // Undecided counts as through the temporary area, so an item no step decided on takes that
    // way. Example: modes {ThroughTemp, Undecided, any other} give {0, 1} for true and {2} for
    // false.
    std::vector<std::size_t> items;
    for (std::size_t i = 0; i < s.items.UpgradeFileItems.size(); ++i) {
        const definition::UpgradeMode mode = s.items.UpgradeFileItems[i].Mode;
        const bool temp = mode == definition::UpgradeMode::Undecided || mode == definition::UpgradeMode::ThroughTemp;
        if (temp == throughTemp) items.push_back(i);
    }
    return items;
}

void MakeTempArea(RunState& s, const std::wstring& folder) {
    Log(s, L" - Make temporary upgrade location");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    Log(s, L" - Temporary location made in: " + folder);
}

// The old records could not be replaced: the items they were to spare go
// through the temporary area after all, before the old version goes.
void CarryAfterAll(RunState& s, const std::vector<std::size_t>& items) {
    // No item was spared, so nothing has to be moved.
    if (items.empty()) return;
    const std::wstring folder = UpgradeTempFolder(s);
    // The area may already be there when PreinstallUpgradeProcessing made it for other items.
    if (!base::FolderExists(folder)) MakeTempArea(s, folder);
    Log(s, L" - Copy files listed in Upgrade section to the temporary location");
    // The flag takes the result of moving just these items.
    s.run.upgrade.itemsWaiting = MoveUpgradeItemsToTemp(s, items);
}

std::wstring EnglishOrLang(RunState& s, const wchar_t* english) {
    // A non-English run shows the language's general "old version not removed" text in place of
    // the detailed English one.
    return s.LanguageIsEnglish() ? std::wstring(english) : s.LangText(LangString::OldVersionNotRemoved);
}

bool MutexHeld() {
    // Opening the uninstaller's named mutex succeeds only while the mutex exists; the handle is
    // closed at once, since only its existence is asked.
    HANDLE mutex = ::OpenMutexW(MUTEX_MODIFY_STATE, FALSE, records::kUninstallerMutex);
    if (mutex == nullptr) return false;
    ::CloseHandle(mutex);
    return true;
}

// The old version's Add/Remove Programs entry, when the registry was left
// alone ("/NR") and the new version's entry has another name: two entries
// would name one program.
void RemoveOldEntry(RunState& s) {
    // With no key name or hive there is no known entry to delete.
    if (s.old.entryKeyName.empty() || s.old.hive == nullptr) return;
    // When the new entry has the same key name, that key is the new version's entry now and is
    // kept.
    if (base::EqualsNoCase(s.old.entryKeyName, records::AddRemoveProgramsKeyName(s.ProgramName, s.VersionSuffix))) return;
    const std::wstring key = std::wstring(records::kUninstallKeyPath) + L"\\" + s.old.entryKeyName;
    // A recorded view of 64 selects the 64-bit registry view; any other value selects the 32-bit
    // one.
    const REGSAM view = s.old.entryView == 64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    using DeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
    // RegDeleteKeyExW is looked up once per process; where advapi32 does not export it,
    // RegDeleteKeyW is used, which takes no view.
    static const auto deleteKeyEx = reinterpret_cast<DeleteKeyExFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    const LONG result = deleteKeyEx ? deleteKeyEx(s.old.hive, key.c_str(), view, 0) : ::RegDeleteKeyW(s.old.hive, key.c_str());
    // Only a deletion that worked is logged.
    if (result == ERROR_SUCCESS) Log(s, L" - The OLD version's Add/Remove Programs entry was removed: " + s.old.entryKeyName);
}

void RemoveOldVersion(RunState& s) {
    // These switches follow the arguments from the old uninstall command, with " /NR" added below
    // when the old registry section must not run.
    std::wstring arguments = L" /AUTO /NS";
    if (s.UpgradeLeaveOldRegistry) {
        Log(s, L" - The OLD version WILL be removed but the UNINSTALLREGISTRY section of the old program will not be "
               L"processed on removal");
        Log(s, L" - Now getting the REGISTRY statements for the OLD version to be put in the UNINSTALLREGISTRY section "
               L"of the NEW version instead");
        // Can stop the run, and does so before any old record has been replaced.
        CollectOldRegistryLines(s);
        arguments += L" /NR";
    } else {
        Log(s, L" - The OLD version WILL be removed AND the uninstallregistry section of the old program WILL be "
               L"processed on removal");
    }
    InPlaceUpgrade records = InPlaceUpgradeOf(s);
    // Taken before UpgradeOverwriteKVXUNS: on failure it sends every item through the temporary
    // area, after which this list would come out empty.
    const std::vector<std::size_t> spared = ItemsWhere(s, false);
    if (!UpgradeOverwriteKVXUNS(records)) CarryAfterAll(s, spared);
    // Read before the uninstaller can delete the record; its size sets the wait below.
    const std::optional<std::int64_t> size = FileBytes(s.old.uninstallDefinitionPath);
    machine::LaunchRequest request;
    request.program = s.old.uninstallerPath;
    request.arguments = records::UninstallStringArguments(s.old.uninstallCommand) + arguments;
    request.method = machine::LaunchMethod::Direct;
    // From here on the old version may be gone at any moment: a run that
    // ends early must carry the user's files forward, not back.
    if (s.run.upgrade.itemsWaiting) {
        // Written into the temporary area so that a run which ends early can find the new folder,
        // the old entry and its registry lines, and carry the files forward.
        OldVersionRemoval note;
        note.newFolder = s.InstallFolder;
        note.oldRecord = s.old.uninstallDefinitionPath;
        note.entryKeyName = s.old.entryKeyName;
        note.entryHive = s.old.hive == HKEY_CURRENT_USER ? L"HKCU" : L"HKLM";
        note.entryView = s.old.entryView;
        note.oldRegistryLines = s.OldRegistryLines;
        WriteOldVersionRemoval(s.files, UpgradeTempFolder(s), note);
    }
    const machine::LaunchResult result = RunProgram(s, request);
    // Gone with the old version, its records are nothing to put back.
    if (!base::FileExistsPlain(s.old.uninstallDefinitionPath)) ForgetReplacedRecords(records);
    CheckFaultPoint(FaultPoint::Upgrade, 4);
    // A launch that did not start, or the uninstaller's failure exit code, ends the run with the
    // files put back.
    if (!result.started || result.exitCode == records::kUninstallerFailed) {
        Log(s, L" - CRITICAL ERROR: The OLD version could NOT be removed - the uninstall either could not be started or "
               L"it failed!");
        const std::wstring message = s.LangText(LangString::OldVersionNotRemoved);
        s.notices.Report(message, L"The OLD version of the program WAS FOUND, but could NOT be removed.", message, L"");
        EndFailedUpgrade(s, false, base::kExitUpgradeReversalCrashed);
    }
    // The wait grows with the old record's size and the processes the restart manager found.
    const int timeout = OldUninstallerTimeout(size, s.run.conflicts.restartManagerProcesses);
    const bool finished = WaitForUninstallerMutex(s, timeout, true);
    const bool fileLeft = base::FileExistsPlain(s.old.uninstallDefinitionPath);
    // Either the mutex wait ran out or the record is still there: both are taken as a crashed
    // uninstaller.
    if (!finished || fileLeft) {
        Log(s, !finished ? L" - CRITICAL ERROR: The OLD version could NOT be removed - the uninstall process seems to be "
                           L"taking a long time and the uninstaller may have experienced a crash."
                         : L" - CRITICAL ERROR: The OLD version could NOT be removed - the uninstall kvxun information "
                           L"file still exists.");
        const std::wstring message = EnglishOrLang(
            s, !finished
                   ? L"Error: The OLD version of the program WAS FOUND, but could NOT be removed because the old version's "
                     L"uninstaller appears to have crashed.  The upgrade has failed.  After this install ends, you may wish "
                     L"to try disabling any security-related software and trying again, or if that doesn't work, trying to "
                     L"remove the old version separately and then re-running this setup program."
                   : L"Error: The OLD version of the program WAS FOUND, but could NOT be removed because the old version's "
                     L"uninstaller may have crashed (uninstall data file still exists). The upgrade has failed. After this "
                     L"install ends, you may wish to try disabling any security-related software and trying again, or if "
                     L"that doesn't work, trying to remove the old version separately and then re-running this setup "
                     L"program.");
        s.notices.Tell(message);
        // Checked again after the user has read the message: only a mutex still held or a record
        // still there ends the run; otherwise the uninstaller finished meanwhile and the install
        // goes on.
        if (MutexHeld() || base::FileExistsPlain(s.old.uninstallDefinitionPath)) {
            // A silent run shows no message, so the failure is recorded for its report.
            if (s.RunMode == definition::RunMode::Silent)
                s.notices.RecordSilent(L"The OLD version of the program WAS FOUND, but could NOT be removed due to an apparrent uninstaller crash.",
                                       L"");
            EndFailedUpgrade(s, true, base::kExitUpgradeReversalTimedOut);
        }
        Log(s, L" - Surprise: There was one last check done and it turns out the uninstaller did indeed finish in the "
               L"time from the error message generation until now, so all seems to be fine after all... Continuing install.");
        s.notices.Tell(L"After you clicked OK on the previous message, one last check was done, and it appeared that "
                       L"in the time it took for you to read that message that the old version's uninstaller "
                       L"responded and completed its tasks - therefore you can ignore these messages and the install "
                       L"will now continue when you click OK.");
        Log(s, L" - The OLD version was seemingly removed");
    } else {
        Log(s, L" - The OLD version was removed");
    }
    CheckFaultPoint(FaultPoint::Upgrade, 5);
    // With "/NR" the old uninstaller left its entry, so it is deleted here when its name differs
    // from the new one.
    if (s.UpgradeLeaveOldRegistry) RemoveOldEntry(s);
    // RemoveDirectoryW removes only an empty folder, so a folder still holding files stays.
    if (s.old.removeProgramFolder) ::RemoveDirectoryW(s.FoundFolder.c_str());
    if (base::EqualsNoCase(s.FoundFolder, s.InstallFolder)) {
        // The uninstaller may have removed the shared folder the new files are about to go into.
        Log(s, L" - Since the 2 folders are the same, attempt re-creating the folder (just in case...)");
        ::CreateDirectoryW(s.InstallFolder.c_str(), nullptr);
    }
    // Runs after the removal, so only the old created folders still on disk are listed in
    // kvxun-cf.dat.
    CollectOldCreatedFolders(records);
    if (s.UpgradeRemoveOfb) RemoveOldOverwriteBackups(records);
    CheckFaultPoint(FaultPoint::Upgrade, 6);
}

// Patches of the old version that the new one contains: recorded again in
// the new version's patch record when the old one recorded them.
void CarryInstalledPatchNames(RunState& s) {
    // Nothing to carry without a list; an unreadable patch record carries nothing either.
    if (s.SetInstalledPatchIfExist.empty()) return;
    std::vector<std::wstring> recorded;
    try {
        recorded = ReadPatchRecord(s, s.FoundFolder);
    } catch (const base::RuntimeError&) {
        return;
    }
    std::wstring_view names = s.SetInstalledPatchIfExist;
    while (!names.empty()) {
        const std::size_t comma = names.find(L',');
        const std::wstring name = base::TrimmedCopy(names.substr(0, comma));
        // With no comma the last name was taken and the loop ends. Example: "A, ,B" yields "A" and
        // "B"; the blank one is skipped, and a name goes on only when the old record holds it.
        names = comma == std::wstring_view::npos ? std::wstring_view{} : names.substr(comma + 1);
        if (name.empty() || !PatchNameRecorded(recorded, name)) continue;
        s.run.upgrade.includedPatches.push_back(name);
    }
}

}  // namespace

// Lines deleting any key under the Uninstall key of either hive are left out, compared in upper
// case, so the new version's records gain no deletion of an Add/Remove Programs entry.
std::vector<std::wstring> OldRegistryLinesOf(const journal::InstalledRecord& record) {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : record.registryLines) {
        const std::wstring upper = base::UpperCase(line);
        if (upper.find(L"DELETEKEY:HKEY_CURRENT_USER\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL") !=
                std::wstring::npos ||
            upper.find(L"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL") !=
                std::wstring::npos)
            continue;
        lines.push_back(line);
    }
    return lines;
}

void PreinstallUpgradeProcessing(RunState& s) {
    Log(s, L" - BEGIN Preinstall Upgrade Processing");
    // Starts false; only a move into the temporary area sets it.
    s.run.upgrade.itemsWaiting = false;
    CarryInstalledPatchNames(s);
    if (!s.items.UpgradeFileItems.empty()) {
        InPlaceUpgrade records = InPlaceUpgradeOf(s);
        // The failure text names the record that could not be made the original again; the run
        // ends there.
        if (const std::optional<std::wstring> failed = UpgradeTheFilesNoRemove(records)) EndFailedTransfer(s, *failed);
        // Taken after UpgradeTheFilesNoRemove, which sets the modes this list reads.
        const std::vector<std::size_t> throughTemp = ItemsWhere(s, true);
        const std::wstring folder = UpgradeTempFolder(s);
        if (base::FolderExists(folder)) {
            Log(s, L" - Temporary upgrade location already exists - removing it before we continue");
            // Files another upgrade could not put back are nobody's to
            // delete: they are kept beside, under a name of their own.
            if (base::FileExistsPlain(base::JoinPath(folder, kUpgradeListName))) {
                // The tick count gives the kept folder a name of its own beside the temporary
                // area.
                const std::wstring kept = folder + L"-" + std::to_wstring(::GetTickCount());
                if (::MoveFileW(folder.c_str(), kept.c_str())) Log(s, L" - Its files were kept in: " + kept);
            }
            base::RemoveFolderTree(folder);
            if (base::FolderExists(folder))
                Log(s, L" - Warning: one or more existing files/folders in the temporary upgrade location could not be removed");
        }
        if (throughTemp.empty()) {
            Log(s, L" - All upgrade file items handled via kvxun processing. No upgrade copying will occur.");
        } else {
            Log(s, L" - Now proceeding to prepare to move/copy files specified for upgrading to temporary location");
            MakeTempArea(s, folder);
            CheckFaultPoint(FaultPoint::Upgrade, 1);
            Log(s, L" - Copy files listed in Upgrade section to the temporary location");
            // Every item's index is handed to MoveUpgradeItemsToTemp, not only those in
            // throughTemp.
            std::vector<std::size_t> every(s.items.UpgradeFileItems.size());
            std::iota(every.begin(), every.end(), std::size_t{0});
            s.run.upgrade.itemsWaiting = MoveUpgradeItemsToTemp(s, every);
            CheckFaultPoint(FaultPoint::Upgrade, 3);
        }
        // A version left installed keeps its records as they are.
        if (s.UpgradeLeaveOld) DropEditedRecords(records);
    }
    if (s.UpgradeLeaveOld) Log(s, L" - The OLD version will NOT be removed");
    else RemoveOldVersion(s);
    Log(s, L" - END Preinstall Upgrade Processing");
    s.log.Write(L"");
}

void PostcopyUpgradeProcessing(RunState& s) {
    Log(s, L" - BEGIN Postcopy Upgrade Processing");
    if (!s.items.UpgradeFileItems.empty()) {
        InPlaceUpgrade records = InPlaceUpgradeOf(s);
        // Runs before the waiting files come back, taking the folders and lines of the items that
        // stayed in place.
        CarryKeptItems(records);
    }
    if (s.run.upgrade.itemsWaiting) {
        Log(s, L" - Copy files listed in Upgrade section from temporary location to the NEW location");
        // Passed false, the files go to the new locations.
        RestoreUpgradeItems(s, UpgradeTempFolder(s), false);
        s.run.upgrade.itemsWaiting = false;
        CheckFaultPoint(FaultPoint::Upgrade, 8);
    }
    // Set to normal attributes first so that a read-only list can still be deleted.
    for (const wchar_t* name : {kOldFoldersName, kKeptLinesName}) {
        const std::wstring path = base::JoinPath(s.TempFolder, name);
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
    }
    if (!s.old.upgradeRunProgram.empty()) {
        Log(s, L" - An external upgrade program was specified for upgrading FROM the version found");
        Log(s, L" - Adding external upgrade program to the beginning of the RUNPROGRAM list for execution at the end of "
               L"installation");
        definition::RunProgramItem item;
        // The new install folder follows the command after one space, and the program goes to the
        // front of the list so it runs before the other RUNPROGRAM items.
        item.Command = s.old.upgradeRunProgram + L" " + s.InstallFolder;
        item.Wait = true;
        s.items.RunPrograms.insert(s.items.RunPrograms.begin(), item);
    }
    CheckFaultPoint(FaultPoint::Upgrade, 9);
    Log(s, L" - END Postcopy Upgrade Processing");
    s.log.Write(L"");
}

void CarryInterruptedUpgradeForward(RunState& s) {
    // Acts only when a previous run was interrupted with files still waiting and its folder is
    // known.
    if (!s.run.upgrade.itemsWaiting || s.run.upgrade.interruptedRunFolder.empty()) return;
    Log(s, L" - BEGIN Carrying the user files of the interrupted upgrade to the NEW location");
    // The flag is cleared only when every file reached the new location.
    if (RestoreUpgradeItems(s, UpgradeTempFolder(s), false, s.run.upgrade.interruptedRunFolder))
        s.run.upgrade.itemsWaiting = false;
    Log(s, L" - END Carrying the user files of the interrupted upgrade to the NEW location");
    s.log.Write(L"");
}

}  // namespace engine
