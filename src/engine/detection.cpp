/*
 * Looks for installed products that match this setup's program name, its upgrade targets or its
 * patch targets, and decides whether the run may go on. FindInstalledProducts collects the
 * records, and the rights of the run and of each record decide which records count. A record of
 * the same version leads to an offer to remove it first; newer or other versions stop the run with
 * a message; and an upgrade or patch target is checked for the rights it needs and copied into the
 * session's `old` fields. DetectExistingInstallation starts over after such a removal. The wait
 * limits and the mutex wait size how long a requested removal is given.
 */
#include "engine/detection.h"

#include <vector>

#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/notices.h"
#include "base/resources.h"
#include "base/text.h"
#include "base/version_compare.h"
#include "definition/command_line.h"
#include "engine/installed_product_search.h"
#include "fileio/code_pages.h"
#include "journal/installed_record.h"
#include "records/companions.h"
#include "records/installed_products.h"

namespace engine {

using records::InstalledProductRecord;
using records::kUninstallerFailed;
using records::kUninstallerMutex;
using records::kUninstallerResourceId;
using records::UninstallStringArguments;

namespace {

using Records = std::vector<InstalledProductRecord>;
using definition::LangString;

constexpr wchar_t kAlreadyInstalledShort[] = L"This appears to already have been installed on your computer.";
constexpr wchar_t kUninstallerNotRepaired[] =
    L"Error: The uninstaller could not be found and could not be repaired. If you have any security software "
    L"running, you may wish to try temporarily disabling it and trying again in case it is wrongly interferring.";

// The trimmed VersionSuffix is the version compared against each installed displayVersion, so "
// 2.1 " compares as "2.1".
std::wstring ProgramVersion(const RunState& s) { return base::TrimmedCopy(s.VersionSuffix); }

// True only when AllowNonAdmin is exactly 1 and the process lacks admin rights; any other
// AllowNonAdmin value makes every installed record count in the checks below.
bool NonAdminSelfInstall(const RunState& s) { return s.AllowNonAdmin == 1 && !s.IsAdmin; }
bool AdminAsNonAdmin(const RunState& s) { return s.UsedInstallMode == 102; }
// Both sides are trimmed and compared without regard to case, so surrounding spaces in the stored
// account name do not break the match.
bool SameLoggedOnUser(const RunState& s, const InstalledProductRecord& r) {
    return base::EqualsNoCase(base::Trim(r.loggedOnUser), base::Trim(s.LoggedOnUserName));
}
bool SameInstallUser(const RunState& s, const InstalledProductRecord& r) {
    return base::EqualsNoCase(base::Trim(r.installUser), base::Trim(s.ProcessAccountName));
}

// An installation this setup has to respect: its own user's, or one it
// could act on with the rights it runs with.
bool IsRelevant(const RunState& s, const InstalledProductRecord& r) {
    // Outside a non-admin self install, or for a record under the current user, every record
    // counts. Otherwise installMode 3 always counts, and installMode 1 counts only for the same
    // logged-on user.
    if (r.underCurrentUser() || !NonAdminSelfInstall(s)) return true;
    if (r.installMode == 3 || (r.installMode == 1 && SameLoggedOnUser(s, r))) return true;
    // installModes 2 and 100 count only when the run itself uses installMode 102; any other mode
    // is ignored.
    return AdminAsNonAdmin(s) && (r.installMode == 2 || r.installMode == 100);
}

// Stricter than IsRelevant: a record outside the current user must also be ownFamily, and for
// modes 2 and 100 it must have been installed by the same process account.
bool MayActOn(const RunState& s, const InstalledProductRecord& r) {
    if (!NonAdminSelfInstall(s) || r.underCurrentUser()) return true;
    if (!r.ownFamily) return false;
    if (r.installMode == 3 || (r.installMode == 1 && SameLoggedOnUser(s, r))) return true;
    return AdminAsNonAdmin(s) && (r.installMode == 2 || r.installMode == 100) && SameInstallUser(s, r);
}

// Matches either a display name that already carries the suffix ("App" + " 2.1" equals "App 2.1")
// or the bare name together with a displayVersion equal to the trimmed suffix.
bool IsSameVersion(const RunState& s, const InstalledProductRecord& r) {
    if (base::EqualsNoCase(r.displayName, s.ProgramName + s.VersionSuffix)) return true;
    return base::EqualsNoCase(r.displayName, s.ProgramName) && base::EqualsNoCase(r.displayVersion, ProgramVersion(s));
}

// A record under the current user wins wherever it stands in the list; otherwise the first record
// found is used, and an empty list gives null.
const InstalledProductRecord* FirstHkcuElseHklm(const Records& found) {
    for (const auto& r : found)
        if (r.underCurrentUser()) return &r;
    return found.empty() ? nullptr : &found.front();
}

// Two passes, so a current-user record of the same version is preferred even when a machine-wide
// one appears earlier in the list. The second pass also requires that this run may act on the
// record.
const InstalledProductRecord* SameVersionRecord(const RunState& s, const Records& found) {
    for (const auto& r : found)
        if (r.underCurrentUser() && IsSameVersion(s, r)) return &r;
    for (const auto& r : found)
        if (IsSameVersion(s, r) && MayActOn(s, r)) return &r;
    return nullptr;
}

std::wstring NameForMessage(const InstalledProductRecord& r) {
    // "App" with version "2.1" gives "App [2.1]". "App 2.1" with "2.1" stays as it is, because the
    // version is already part of the name.
    if (r.displayVersion.empty() || base::ContainsNoCase(r.displayName, r.displayVersion)) return r.displayName;
    return r.displayName + L" [" + r.displayVersion + L"]";
}

// Never returns: Stop ends the run with kExitOtherVersionInstalled and shows the text filled with
// the record's name.
[[noreturn]] void BlockVersion(RunState& s, LangString text, const InstalledProductRecord& r) {
    base::Stop(s.notices, s.FillLangText(text, NameForMessage(r), L""), L"Another version of the software is already installed.",
               base::kExitOtherVersionInstalled);
}

// AllowMultipleVersions, /BYPASSCHECKS or /NOVERSBLOCK turn off both blocks below.
void ApplyVersionBlock(RunState& s, const Records& found, bool haveTarget) {
    if (s.AllowMultipleVersions || definition::HasSwitch(s.CommandLine, L"/BYPASSCHECKS") ||
        definition::HasSwitch(s.CommandLine, L"/NOVERSBLOCK"))
        return;
    const std::wstring version = ProgramVersion(s);
    // Without a version suffix, the newer-version check is skipped and only the other-version
    // block can apply.
    if (!version.empty()) {
        for (const auto& r : found) {
            if (!IsRelevant(s, r) || r.displayVersion.empty()) continue;
            // The installed version is compared against this one; a result of 1 stops the run on
            // the first relevant record that gives it.
            if (base::CompareVersions(r.displayVersion, version).result == 1)
                BlockVersion(s, LangString::NewerVersionInstalled, r);
        }
    }
    // With an upgrade target, other versions are expected. Without one, the first relevant record
    // of any version ends the run.
    if (haveTarget) return;
    for (const auto& r : found)
        if (IsRelevant(s, r)) BlockVersion(s, LangString::OtherVersionInstalled, r);
}

std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// A removed or quarantined uninstaller is written again from the one this
// setup carries; false when it still is not there.
bool RepairUninstaller(RunState& s, const InstalledProductRecord& r) {
    if (base::FileExistsPlain(r.uninstallerPath)) return true;
    // The carried uninstaller is written under the recorded file name into the recorded install
    // folder. That path can differ from uninstallerPath, so both paths are checked afterwards.
    const std::wstring path = base::JoinPath(r.installFolder, FileNameOf(r.uninstallerPath));
    base::ExtractRcData(s.Instance, kUninstallerResourceId, path);
    return base::FileExistsPlain(r.uninstallerPath) || base::FileExistsPlain(path);
}

// The message goes to a system box rather than the run's own windows, then the run ends with
// kExitAlreadyInstalled.
[[noreturn]] void AbortAlreadyInstalled(RunState& s, const std::wstring& message) {
    s.notices.ReportInSystemBox(message, L"Error", L"");
    s.notices.End(base::kExitAlreadyInstalled);
}

// The same version is installed: stop, or remove it first when the user
// wants that.  Returns only when it was removed.
void OfferUninstallFirst(RunState& s, const DetectionFrontEnd& frontEnd, const InstalledProductRecord& r) {
    const std::wstring already = s.LangText(LangString::AlreadyInstalled);
    // Without its own uninstaller and definition file, the installation cannot be removed from
    // here, so the run only stops.
    if (!r.ownFamily || r.uninstallerPath.empty() || r.definitionPath.empty())
        base::Stop(s.notices, already, kAlreadyInstalledShort, base::kExitAlreadyInstalled);
    // A silent run cannot ask, so it records the notice and ends instead of offering removal.
    if (s.RunMode == definition::RunMode::Silent) {
        s.notices.RecordSilent(kAlreadyInstalledShort, already);
        s.notices.End(base::kExitAlreadyInstalled);
    }
    const std::wstring question =
        already + L"\r\n\r\n" + s.FillLangText(LangString::UninstallNowQuestion, r.displayName, L"");
    // A front end without askYesNo counts as the answer No.
    if (!frontEnd.askYesNo || !frontEnd.askYesNo(question)) s.notices.End(base::kExitAlreadyInstalled);
    if (!RepairUninstaller(s, r)) AbortAlreadyInstalled(s, kUninstallerNotRepaired);
    if (!base::FileExistsPlain(r.definitionPath))
        AbortAlreadyInstalled(s, L"Error: The uninstaller definition file could not be found.");
    // The size is read before the uninstaller runs, so the wait limit rests on the size the file
    // had beforehand.
    const std::optional<std::int64_t> size = FileBytes(r.definitionPath);
    // The uninstaller runs without elevation only when this is a non-admin self install and the
    // record is not under the current user.
    const bool elevate = !(NonAdminSelfInstall(s) && !r.underCurrentUser());
    const std::optional<DWORD> code =
        frontEnd.runAndWait ? frontEnd.runAndWait(r.uninstallerPath, UninstallStringArguments(r.uninstallString), elevate)
                            : std::nullopt;
    // A front end without runAndWait gives no exit code and so takes this abort as well.
    if (!code || *code == kUninstallerFailed)
        AbortAlreadyInstalled(s, L"Error: The uninstall could not be started or at least partially failed.");
    // The exit code alone does not end the wait: the run goes on only once the uninstaller's mutex
    // is gone, checked at once (firstSecondFirst false), within the limit for the definition
    // file's size.
    if (!WaitForUninstallerMutex(s, UninstallWaitLimit(size), false))
        AbortAlreadyInstalled(s, L"Error: The uninstall seems to be taking a long time and may have crashed.");
}

void CheckAdministratorForTarget(RunState& s, const InstalledProductRecord& r) {
    // The current user's own records, admin runs, installMode 3 and foreign records never need
    // this check.
    if (r.underCurrentUser() || s.IsAdmin) return;
    if (r.installMode == 3 || !r.ownFamily) return;
    if (AdminAsNonAdmin(s)) {
        if ((r.installMode == 2 || r.installMode == 100) && SameInstallUser(s, r)) return;
    } else if (r.installMode >= 1 && r.installMode <= 3 && SameLoggedOnUser(s, r)) {
        return;
    }
    s.PendingMessage = s.LangText(LangString::AdministratorRequired);
    if (s.RunMode == definition::RunMode::Silent) s.notices.RecordSilent(L"Administrator account required to install this.", s.PendingMessage);
    else if (!definition::IsDiagnosticRun(s.CommandLine)) s.notices.Show(s.PendingMessage, L"");
    s.notices.End(base::kExitAdminRequired);
}

bool ElevatedForAnotherUser(const RunState& s) {
    // An admin process whose account differs from the logged-on user, for example a standard user
    // who entered another account's credentials.
    return s.IsAdmin && !s.LoggedOnUserName.empty() && !base::EqualsNoCase(s.LoggedOnUserName, s.ProcessAccountName);
}

void AcceptTarget(RunState& s, const InstalledProductRecord* target, const std::wstring& runProgram,
                  bool upgradeOrPatch) {
    // With no target, or a foreign one, nothing is copied into `old`. Only an upgrade or patch
    // running elevated as another user is stopped, because it could not serve the logged-on user.
    if (target == nullptr || !target->ownFamily) {
        if (upgradeOrPatch && s.AllowNonAdmin == 1 && ElevatedForAnotherUser(s))
            base::Stop(s.notices, s.LangText(LangString::AdminInUserAccountRerunAsUser),
                       L"Cannot run as Administrator from non-admin account - simply re-run as a non-admin.",
                       base::kExitAdminFromStandardAccount);
        return;
    }
    const InstalledProductRecord& r = *target;
    // Everything later phases need from the found installation is copied here; ReadOldProgramInfo
    // reads from uninstallDefinitionPath and replaces definitionEncoding, so it must come after
    // these assignments.
    s.FoundProduct = r.displayName;
    s.FoundFolder = r.installFolder;
    s.old.displayName = r.displayName;
    s.old.uninstallCommand = r.uninstallString;
    s.old.quietUninstallCommand = r.quietUninstallString;
    s.old.uninstallDefinitionPath = r.definitionPath;
    s.old.uninstallerPath = r.uninstallerPath;
    s.old.installFolder = r.installFolder;
    s.old.upgradeRunProgram = runProgram;
    s.old.definitionEncoding = r.codePage;
    s.old.hive = r.hive;
    s.old.isOwnFamily = true;
    s.old.entryKeyName = r.keyName;
    s.old.entryView = r.view;
    ReadOldProgramInfo(s);
    // The uninstaller must exist for the later upgrade or patch steps; a copy that cannot be put
    // back ends the run.
    if (!RepairUninstaller(s, r)) {
        base::Stop(s.notices,
                   r.displayName +
                       L" was found to upgrade or patch, however the uninstaller for that version could not be found "
                       L"and an attempted uninstaller replacement failed. If you have any security software running, "
                       L"you may wish to try temporarily disabling it and trying again in case it is wrongly "
                       L"interferring. This install cannot proceed.",
                   L"The uninstaller of the version to upgrade or patch is missing.", base::kExitOldRecordsUnreadable);
    }
}

void DetectPatchTarget(RunState& s) {
    Records found;
    for (const std::wstring& key : s.UpgradeTargets) {
        // Collection stops once more than four records are held. One call may add several records,
        // so the total can exceed five.
        if (found.size() > 4) break;
        FindInstalledProducts(s, key, true, true, found);
    }
    const InstalledProductRecord* target = FirstHkcuElseHklm(found);
    if (target != nullptr && target->underCurrentUser() && !NonAdminSelfInstall(s)) {
        // NonAdminSelfInstall is false here, so AllowNonAdmin 1 means the run has admin rights;
        // the user is told to run again as themselves.
        if (s.AllowNonAdmin == 1)
            base::Stop(s.notices, s.LangText(LangString::AdminInUserAccountRerunAsUser),
                       L"Cannot run as Administrator from your account - simply re-run as a non-admin.",
                       base::kExitAdminFromStandardAccount);
        const std::wstring text =
            L"Error: This update patch detected a version that was installed without administrator credentials (a "
            L"nonadmin installing as themselves) but yet this update patch was created to not allow for the same. This "
            L"version cannot be patched by this update.";
        base::Stop(s.notices, text, text, base::kExitAdminFromStandardAccount);
    }
    // A patch target reaches the rights check only after passing the current-user test above.
    if (target != nullptr) CheckAdministratorForTarget(s, *target);
    AcceptTarget(s, target, L"", true);
}

// Returns false when the same version was removed and detection must start again.
bool DetectApplicationOrUpgrade(RunState& s, const DetectionFrontEnd& frontEnd, bool upgrade) {
    Records found;
    // The program's own name is always searched; upgrade targets that start with ProgramName are
    // not searched separately.
    FindInstalledProducts(s, s.ProgramName, false, false, found);
    if (upgrade) {
        for (const std::wstring& text : s.UpgradeTargets)
            if (!base::StartsWithNoCase(text, s.ProgramName)) FindInstalledProducts(s, text, false, false, found);
    }
    // A diagnostic run installs nothing: the installed version must not
    // stop it, nor be offered for removal, before its log is written.
    const bool diagnostic = definition::IsDiagnosticRun(s.CommandLine);
    // The same-version offer comes first. Returning false after a removal makes the caller collect
    // records anew.
    if (const InstalledProductRecord* same = SameVersionRecord(s, found); same != nullptr && !diagnostic) {
        OfferUninstallFirst(s, frontEnd, *same);
        return false;
    }
    const InstalledProductRecord* target = nullptr;
    std::wstring runProgram;
    if (upgrade) {
        const InstalledProductRecord* firstHklm = nullptr;
        std::wstring hklmRun;
        // Targets are tried in their listed order, and a current-user match ends the search. Only
        // the first machine-wide match over all targets is remembered: with targets "A" (found
        // machine-wide) and "B" (found under the current user), B is chosen, together with B's run
        // program.
        for (std::size_t t = 0; t < s.UpgradeTargets.size() && target == nullptr; ++t) {
            const std::wstring& text = s.UpgradeTargets[t];
            for (const auto& r : found) {
                // A target may name the product alone or with its version: "App" or "App 2.1".
                const bool matches = base::EqualsNoCase(r.displayName, text) ||
                                     base::EqualsNoCase(r.displayName + L" " + r.displayVersion, text);
                if (!matches) continue;
                if (r.underCurrentUser()) {
                    target = &r;
                    // UpgradeTargetRun may be shorter than UpgradeTargets; a missing entry gives
                    // an empty run program.
                    runProgram = t < s.UpgradeTargetRun.size() ? s.UpgradeTargetRun[t] : L"";
                    break;
                }
                if (firstHklm == nullptr) {
                    firstHklm = &r;
                    hklmRun = t < s.UpgradeTargetRun.size() ? s.UpgradeTargetRun[t] : L"";
                }
            }
        }
        if (target == nullptr && firstHklm != nullptr) {
            target = firstHklm;
            runProgram = hklmRun;
        }
    }
    // Runs after the target is chosen, because having a target turns off the other-version block.
    if (!diagnostic) ApplyVersionBlock(s, found, target != nullptr);
    if (target != nullptr) CheckAdministratorForTarget(s, *target);
    AcceptTarget(s, target, runProgram, upgrade);
    return true;
}

}  // namespace

// Bounds are inclusive up to 35000 bytes and exclusive above: 12000 bytes gives 275, 35000 gives
// 300, 70000 gives 335, and an unknown size gives 315.
int UninstallWaitLimit(std::optional<std::int64_t> bytes) {
    if (!bytes) return 315;
    const std::int64_t n = *bytes;
    if (n <= 7000) return 240;
    if (n <= 10000) return 255;
    if (n <= 15000) return 275;
    if (n <= 35000) return 300;
    if (n < 70000) return 315;
    if (n < 100000) return 335;
    if (n < 150000) return 360;
    if (n < 300000) return 410;
    return 500;
}

int OldUninstallerTimeout(std::optional<std::int64_t> bytes, int restartManagerProcesses) {
    // The larger thresholds raise the base first and the smaller ones then lower it, so sizes from
    // 35001 to 69999 keep 135: 5000 bytes gives 60, and 200000 bytes with 2 processes gives 230 +
    // 70 = 300.
    int base = 135;
    if (bytes) {
        const std::int64_t n = *bytes;
        if (n >= 70000) base = 155;
        if (n >= 100000) base = 180;
        if (n >= 150000) base = 230;
        if (n >= 300000) base = 320;
        if (n <= 35000) base = 120;
        if (n <= 15000) base = 95;
        if (n <= 10000) base = 75;
        if (n <= 7000) base = 60;
    }
    return 35 * restartManagerProcesses + base;
}

bool WaitForUninstallerMutex(RunState& s, int limitSeconds, bool firstSecondFirst) {
    if (firstSecondFirst) s.waits->Wait(1000);
    // The mutex is opened only to test whether it exists and is closed at once. With limit N there
    // are N + 1 checks and at most N one-second waits; a limit of 0 checks once.
    for (int waited = 0;; ++waited) {
        HANDLE mutex = ::OpenMutexW(MUTEX_MODIFY_STATE, FALSE, kUninstallerMutex);
        if (mutex == nullptr) return true;
        ::CloseHandle(mutex);
        if (waited >= limitSeconds) return false;
        s.waits->Wait(1000);
    }
}

std::optional<std::int64_t> FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    // The high and low halves are joined into one 64-bit size.
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void ReadOldProgramInfo(RunState& s) {
    // Clearing the name first means that a parse failure and a thrown error both leave it empty,
    // and either one ends the run below.
    s.old.name.clear();
    try {
        const fileio::FileContents contents = s.files.GetContents(s.old.uninstallDefinitionPath, fileio::kCodePageAuto);
        // The code page actually detected replaces the one copied from the record.
        s.old.definitionEncoding = contents.codePage;
        if (const auto record = journal::ParseInstalledRecord(contents.text)) {
            s.old.name = record->name;
            s.old.removeProgramFolder = record->removeProgramFolder;
            s.old.accessFirstRunAdded = record->officeFirstRunAdded;
        }
    } catch (const base::RuntimeError&) {
        s.old.name.clear();
    }
    if (!s.old.name.empty()) return;
    base::Stop(s.notices,
               L"Error: The OLD version's uninstall information could not be accessed.  The patch or upgrade has "
               L"failed.  You may wish to try backing up all your important data relating to this program and then "
               L"try removing the old version manually. Then re-run this setup program.",
               L"The OLD version's uninstall information could not be accessed.", base::kExitOldRecordsUnreadable);
}

void DetectExistingInstallation(RunState& s, const DetectionFrontEnd& frontEnd) {
    for (;;) {
        // A patch is detected once, with no retry loop.
        if (s.InstallType == definition::InstallKind::Patch) return DetectPatchTarget(s);
        const bool upgrade = s.InstallType == definition::InstallKind::ApplicationWithUpgradeSupport ||
                             s.InstallType == definition::InstallKind::UpgradeOnly;
        // True ends detection; false means the same version was removed, and the next pass
        // collects the records anew.
        if (DetectApplicationOrUpgrade(s, frontEnd, upgrade)) return;
        // The same version was removed: everything is looked at afresh.
    }
}

}  // namespace engine
