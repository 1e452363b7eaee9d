#include "session/startup.h"

#include "base/dynamic_api.h"
#include "base/errors.h"
#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "definition/language_selection.h"
#include "session/load_definition.h"
#include "definition/program_settings_parser.h"
#include "engine/well_known_folders.h"
#include "engine/install_run.h"
#include "engine/run_claim.h"
#include "engine/upgrade_recovery.h"
#include "session/abort.h"
#include "session/animation.h"
#include "session/audio.h"
#include "session/exit.h"
#include "session/help.h"
#include "session/language_setup.h"
#include "engine/log_registry.h"
#include "session/payload_refusal.h"
#include "session/program_file.h"
#include "session/splash.h"
#include "session/system_facts.h"

namespace session {

namespace {

// Step 11: the command line, and a "KVXset.dat" named on it.
void TakeCommandLine(Session& s, std::wstring_view commandLine) {
    const std::wstring arguments = definition::StripProgramPath(commandLine, s.ExeFolder, s.ExeName);
    definition::CommandLineParts parts = definition::SplitCommandLine(arguments, s.ExeFolder);
    s.SourceFolder = parts.sourceFolder;
    s.LauncherFolder = parts.launcherFolder;
    s.CommandLine = parts.commandLine;
    // The settings passes set the run mode again; taking it now already keeps
    // a silent run from showing a box when the definition cannot be read.
    s.RunMode = definition::RunModeFromCommandLine(s.CommandLine);
    if (parts.namedDefinition) ::SetCurrentDirectoryW(s.SourceFolder.c_str());
}

// Step 14: the authoring tool is installed on this computer.
void DetectBuilder(Session& s) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\KVX Setup", 0,
                        KEY_READ | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS) {
        s.BuilderPresent = true;
        ::RegCloseKey(key);
        SetLastInstallLogPath(s, L"");
    }
    SelectRegistryAccess(s, s.InstallAs64Bit && s.os.OsIs64Bit);
}

// Step 18: a forced language, or the one the definition asks for.
void ChooseDefinitionLanguage(Session& s) {
    if (definition::HasSwitch(s.CommandLine, L"/LANGFORCE:")) {
        s.LangForce = definition::LangForceValue(s.CommandLine).value_or(L"");
        s.UseLanguage = s.LangForce;
        LoadLanguage(s, s.UseLanguage);
    } else if (!s.UseLanguage.empty() && !base::EqualsNoCase(s.UseLanguage, L"AUTO")) {
        LoadLanguage(s, s.UseLanguage);
    }
}

// Steps 1-14, which need no setup definition.
void StartWithoutDefinition(Session& s, std::wstring_view commandLine) {
    s.files.SetDefaultCodePage(0);
    IdentifyOperatingSystem(s);
    if (s.os.OsMajor < 5) {
        ShowSystemBox(L"This installer is not able to run on " + s.os.OsName +
                          L". Please run this installer on a newer version of Windows.",
                      L"Error");
        ExitWith(s, base::kExitSuccess);
    }
    LoadLanguage(s, L"");
    ReadProgramFile(s);
    ReadVisualStylesAndDep(s);
    s.AppTitle = AppTitleFrom(ProgramVersionString(s, L"FileDescription"), s.AppTitle);
    MarkCompatibilityAssistantDone(s);
    TakeCommandLine(s, commandLine);
    if (definition::HasSwitch(s.CommandLine, L"/LANGDIAG")) WriteLanguageDump(s);
    if (definition::HasSwitch(s.CommandLine, L"/?") || definition::HasSwitch(s.CommandLine, L"/HELP")) {
        ShowHelp();
        ExitSetup(s);
    }
    DetectBuilder(s);
}

// Steps 15-28: the definition, its first settings pass, and what follows
// from it before the splash appears.
void ReadDefinitionAndPrepare(Session& s) {
    session::LoadDefinition(s);
    session::FindSections(s);
    session::ParseProgramSettings(s, 1);
    ChooseDefinitionLanguage(s);
    SelectRegistryAccess(s, false);
    engine::FillWellKnownFolders(s);
    s.RunFromTemp = s.LauncherFolder.empty() && !s.TempFolder.empty() &&
                    base::ContainsNoCase(s.SourceFolder, s.TempFolder);
    // A second start of a package that is being installed goes no further.
    engine::ClaimTheRun(s);
    // A package copied without its files goes no further than this: no
    // screen has shown and nothing has changed.
    RefuseMissingPayload(s);
    if (!s.MsgOnStartup.empty() && s.RunMode == definition::RunMode::Wizard) {
        s.PendingMessage = s.MsgOnStartup;
        ShowPendingMessage(s);
    }
    // Before anything else can change the computer, an earlier run of this
    // package that ended mid-way is taken back.
    engine::RecoverInterruptedRun(s);
    engine::RecoverFailedUpgrade(s);
    s.SourceFolder = base::WithoutTrailingBackslash(s.SourceFolder);
    s.FromCdFlag = base::FileExistsPlain(base::JoinPath(s.SourceFolder, L"cdflag.dat"));
    PrepareAnimation(s);
    if (s.AudioPlay && s.RunMode == definition::RunMode::Wizard) {
        if (s.ShowWelcome) StartAudio(s);
        else s.AudioState = 2;
    }
}

}  // namespace

void RunStartup(Session& s, std::wstring_view commandLine) {
    StartWithoutDefinition(s, commandLine);
    ReadDefinitionAndPrepare(s);
    try {
        DisableWindowGhosting(s);
        if (s.RunMode == definition::RunMode::Wizard && s.ShowWelcome) {
            // The splash fades in and holds, then continues with InitialLoad
            // and the dispatch from its hold timer.
            RunWelcomeSplash(s);
        } else {
            InitialLoad(s);
            Dispatch(s);
        }
    } catch (const base::RuntimeError& e) {
        AbortSeriousStartupError(s, e.number());
    }
}

void AbortSeriousStartupError(Session& s, int errorNumber) {
    Abort(s,
          L"ERROR: An unknown serious error occurred which prevents Setup from launching.  "
          L"This program cannot be installed on your computer. Error #: " +
              std::to_wstring(errorNumber) + L".",
          L"An unknown serious error occurred which prevents Setup from launching.", base::kExitStartupError);
}

}  // namespace session
