/*
 * Performs the setup's initial loading in a fixed order: engine version, Windows checks, registry
 * view, accounts, folders, prerequisites, detection of an installed copy, sound, and finally the
 * base and program folders. NoInstallOs gains ALL32BIT and the custom prerequisites' lists before
 * it is checked. Registry access is switched twice, first by the install's bitness and then by the
 * process's. A diagnostic run skips the Windows-version, requirement and write checks. Refusals
 * end the run through Abort or ExitWith, and InitialLoad turns any RuntimeError from the steps
 * into a generic error report.
 */
#include "base/errors.h"
#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/resources.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "session/load_definition.h"
#include "session/placeholders.h"
#include "engine/well_known_folders.h"
#include "fileio/file_checks.h"
#include "base/dynamic_api.h"
#include "prerequisites/os_list.h"
#include "prerequisites/os_name.h"
#include "prerequisites/custom_prerequisites.h"
#include "prerequisites/requirements.h"
#include "engine/detection.h"
#include "engine/run_program.h"
#include "session/abort.h"
#include "engine/accounts.h"
#include "session/audio.h"
#include "session/exit.h"
#include "session/program_file.h"
#include "session/return_error.h"
#include "session/startup.h"
#include "session/system_facts.h"
#include "engine/user_context.h"
#include "ui/missing_requirement.h"
#include "ui/notice.h"

namespace session {

namespace {

constexpr wchar_t kUnsupportedShort[] = L"Your version of Windows is not supported.";

// Splits the list at commas and compares each trimmed entry without regard to case, so "XP, Vista"
// holds "vista".
bool ListHasEntry(std::wstring_view list, std::wstring_view entry) {
    while (!list.empty()) {
        std::size_t comma = list.find(L',');
        if (base::EqualsNoCase(base::Trim(list.substr(0, comma)), entry)) return true;
        // After the last piece without a comma, the view is emptied to end the loop.
        list = comma == std::wstring_view::npos ? std::wstring_view{} : list.substr(comma + 1);
    }
    return false;
}

bool Bypassed(const Session& s) { return definition::HasSwitch(s.CommandLine, L"/BYPASSCHECKS"); }

// Step 4: a Windows newer than this engine knows.
void RefuseTooNewWindows(Session& s) {
    // Either /BYPASSCHECKS or the package's NoLimitOs skips this check.
    if (Bypassed(s) || s.NoLimitOs) return;
    if (!prerequisites::IsOsNewerThanSupported(s.os)) return;
    s.PendingMessage = s.LangText(definition::LangString::WindowsNotSupported);
    if (s.RunMode != definition::RunMode::Silent) {
        // A non-silent run shows the package's text first and then a fixed English system box.
        ShowPendingMessage(s);
        ShowSystemBox(L"Your Operating System is not supported by this installer version. Please "
                      L"check with the provider of this program for an update.",
                      L"Error");
    } else {
        WriteReturnError(s, kUnsupportedShort, s.PendingMessage);
    }
    ExitWith(s, base::kExitWindowsNotSupported);
}

// Step 6: 64-bit installs need the file-system redirection switch to work.
void CheckRedirectionWorks(Session& s) {
    // Only a 64-bit install on 64-bit Windows needs this check.
    if (!(s.InstallAs64Bit && s.os.OsIs64Bit)) return;
    using DisableFn = BOOL(WINAPI*)(PVOID*);
    using RevertFn = BOOL(WINAPI*)(PVOID);
    // Both functions are looked up at run time; a missing function counts as not working.
    auto disable = base::ResolveSystem<DisableFn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
    auto revert = base::ResolveSystem<RevertFn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
    PVOID old = nullptr;
    const bool off = disable != nullptr && disable(&old);
    // Redirection is turned off and straight back on. Revert is tried only when disabling worked,
    // so the state ends as it began.
    const bool on = off && revert != nullptr && revert(old);
    if (!on) {
        Abort(s,
              L"Error: 64-Bit file redirection not working correctly. You cannot install this "
              L"program.",
              L"64-Bit file redirection is not working correctly.", base::kExitRedirectionBroken);
    }
}

// Step 7: each custom prerequisite's own refusal list joins the package's.
void MergePrerequisiteOsLists(Session& s) {
    for (const auto& prerequisite : s.CustomPrerequisites) {
        std::wstring_view list = prerequisite.NoInstallOs;
        while (!list.empty()) {
            std::size_t comma = list.find(L',');
            std::wstring entry = base::TrimmedCopy(list.substr(0, comma));
            list = comma == std::wstring_view::npos ? std::wstring_view{} : list.substr(comma + 1);
            // Empty entries and entries already present (ignoring case) are skipped: NoInstallOs
            // "XP" plus a prerequisite's "xp, 2000" gives "XP,2000".
            if (entry.empty() || ListHasEntry(s.NoInstallOs, entry)) continue;
            // No leading comma is added when the list was empty.
            s.NoInstallOs += s.NoInstallOs.empty() ? entry : L"," + entry;
        }
    }
}

// Step 8: Windows versions the package refuses, and Itanium.
void RefuseListedWindows(Session& s) {
    if (Bypassed(s) || s.NoInstallOs.empty()) return;
    std::wstring list = prerequisites::ExpandServicePackList(s.NoInstallOs);
    wchar_t arch[64] = L"";
    wchar_t arch6432[64] = L"";
    ::GetEnvironmentVariableW(L"PROCESSOR_ARCHITECTURE", arch, 64);
    ::GetEnvironmentVariableW(L"PROCESSOR_ARCHITEW6432", arch6432, 64);
    // Both variables are read because a 32-bit process on 64-bit Windows sees its own architecture
    // in the first and the machine's in the second.
    const bool itanium = base::EqualsNoCase(arch, L"IA64") || base::EqualsNoCase(arch6432, L"IA64");
    if (prerequisites::MatchOsList(s.os, list) || itanium)
        Abort(s, s.LangText(definition::LangString::WindowsNotSupported), kUnsupportedShort, base::kExitWindowsNotSupported);
}

// Step 12: the internet-update helper, carried or lying beside the setup.
void PlaceInternetUpdateHelper(Session& s) {
    const std::wstring copy = base::JoinPath(s.TempFolder, L"KVXIU.exe");
    ::DeleteFileW(copy.c_str());
    // The copy carried in resource 16 is preferred. The file beside the setup is copied only when
    // extraction fails, and a failed copy is ignored.
    if (!base::ExtractRcData(s.Instance, 16, copy)) {
        const std::wstring beside = base::JoinPath(s.SetupFolder, L"KVXInternetUpdater.exe");
        if (base::FileExistsPlain(beside)) ::CopyFileW(beside.c_str(), copy.c_str(), FALSE);
    }
}

void InitialLoadSteps(Session& s) {
    const bool diagnostic = definition::IsDiagnosticRun(s.CommandLine);
    s.EngineVersion = EngineVersionFrom(s.ExeVersion, ProgramVersionString(s, L"Comments"),
                                        ProgramVersionString(s, L"Comments2"));
    s.SetupFolder = base::WithoutTrailingBackslash(s.SourceFolder);
    if (!s.OsDiag.empty()) IdentifyOperatingSystem(s);
    if (!diagnostic) RefuseTooNewWindows(s);
    // The containment test keeps ALL32BIT from being appended a second time.
    if (s.InstallAs64Bit && !base::ContainsNoCase(s.NoInstallOs, L"ALL32BIT"))
        s.NoInstallOs += L",ALL32BIT";
    CheckRedirectionWorks(s);
    MergePrerequisiteOsLists(s);
    if (!diagnostic) RefuseListedWindows(s);
    // This registry view is used for the steps up to the second call below, which switches to the
    // process's own setting.
    SelectRegistryAccess(s, s.InstallAs64Bit && s.os.OsIs64Bit);
    DecideAccounts(s);
    engine::FillWellKnownFolders(s);
    PlaceInternetUpdateHelper(s);
    if (!Bypassed(s) && !diagnostic) prerequisites::CheckSystemRequirements(s.requirements);
    engine::FindProgramFilesFolders(s);
    SelectRegistryAccess(s, s.ProcessRegistryAs64Bit && s.os.OsIs64Bit);
    // Placeholders are replaced once for the running account. The second pass, with argument 1,
    // runs only when the engine works as the logged-on user and NaNoUpgradeAdmin is not set.
    session::ReplacePlaceholders(s, 0);
    if (engine::WorksAsLoggedOnUser(s) && !s.NaNoUpgradeAdmin) session::ReplacePlaceholders(s, 1);
    engine::DetectionFrontEnd detection;
    // Detection asks yes/no through the program's box; 4 and 6 are the Windows MB_YESNO and IDYES
    // values.
    detection.askYesNo = [&s](const std::wstring& message) { return ui::MsgBoxCustom(s, message, L"", 4) == 6; };
    detection.runAndWait = [&s](const std::wstring& program, const std::wstring& arguments, bool elevate) {
        machine::LaunchRequest request;
        request.program = program;
        request.arguments = arguments;
        request.elevate = elevate;
        const machine::LaunchResult result = engine::RunProgram(s, request);
        // A program that could not be started gives no exit code, which detection can tell apart
        // from every real code.
        return result.started ? std::optional<DWORD>(result.exitCode) : std::nullopt;
    };
    engine::DetectExistingInstallation(s, detection);
    if (s.InstallType == definition::InstallKind::ApplicationWithUpgradeSupport && s.FoundProduct.empty())
        s.NoUpgradeFolder = true;
    session::ParseProgramSettingsKeepingAccounts(s);
    if (!Bypassed(s)) {
        ui::MissingRequirementDialog dialog{s};
        engine::RunLauncher launcher(s);
        prerequisites::EvaluateCustomPrerequisites(s.requirements, launcher, dialog);
    }
    // AudioState 2 is taken as the request to start the sound now; it becomes 1 even when no sound
    // file exists.
    if (s.AudioState == 2) {
        StartAudio(s);
        s.AudioState = 1;
    }
    std::wstring base = ChooseBaseFolder(s);
    // The fallbacks are the setup's own folder, then a fixed path.
    if (base.empty()) base = s.SetupFolder;
    if (base.empty()) base = L"C:\\Program Files";
    s.BaseFolder = base::WithoutTrailingBackslash(base);
    // A write test on the base folder serves as the rights check; a diagnostic run skips it.
    if (!diagnostic &&
        !fileio::WriteTest(s.BaseFolder, fileio::WriteTestMode::File, s.files.LongPathSupport())) {
        Abort(s, s.LangText(definition::LangString::InsufficientUserRights),
              L"Insufficient user rights. This program can only be installed through an "
              L"Administrator account.",
              base::kExitAdminRequired);
    }
    s.ProgramFolder = base::JoinPath(s.BaseFolder, definition::DefaultProgramFolderName(s));
    // A folder given on the command line replaces the default program folder entirely.
    std::wstring chosen = definition::InstallFolderValue(s.CommandLine);
    if (!chosen.empty()) s.ProgramFolder = chosen;
}

}  // namespace

void InitialLoad(Session& s) {
    try {
        InitialLoadSteps(s);
    } catch (const base::RuntimeError& e) {
        // Every such error ends the run with the same text plus its number; number 5, for example,
        // gives "... Error #5.".
        s.PendingMessage = L"An unknown error occurred in the initial loading of Setup. The "
                           L"program cannot be installed. Error #" +
                           std::to_wstring(e.number()) + L".";
        // The silent report gets the text as its short form and an empty detail.
        ReportPendingMessage(s, s.PendingMessage, L"");
        ExitWith(s, base::kExitWizardError);
    }
}

}  // namespace session
