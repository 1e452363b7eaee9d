// What one run of the program knows, below the application: handed by
// reference to every step; there is no global state.  Program-setting
// fields (one per key of the setup definition) come from ProgramSettings;
// the fields below are the run's own.  How the run reaches the user, and
// how it waits while windows stay answering, the application hands in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/exit_codes.h"
#include "base/handles.h"
#include "base/notices.h"
#include "base/redirection_scope.h"
#include "base/waits.h"
#include "definition/definition_text.h"
#include "definition/install_items.h"
#include "definition/language.h"
#include "definition/program_settings.h"
#include "definition/sections.h"
#include "engine/choices.h"
#include "engine/front_end.h"
#include "engine/run_context.h"
#include "fileio/log_writer.h"
#include "fileio/text_files.h"
#include "journal/journal.h"
#include "prerequisites/os_info.h"
#include "prerequisites/requirement_context.h"
#include "prerequisites/requirement_state.h"
#include "records/found_installation.h"

namespace engine {

class AccountFacts;

struct ExeVersionInfo {
    int major = 0, minor = 0, revision = 0;
};

// Registry access masks and view width chosen for this run.
struct RegistryAccessInfo {
    REGSAM write = 0x3F;
    REGSAM read = 0x20019;
    int width = 32;
};

struct RunFields {
    std::wstring CommandLine;
    std::wstring ExeFolder, ExeName;
    ExeVersionInfo ExeVersion;
    std::wstring SourceFolder, LauncherFolder, SetupFolder;
    bool RunFromTemp = false;
    std::int32_t ExitCode = base::kExitSuccess;
    std::wstring PendingMessage;

    std::wstring TempFolder, WindowsFolder, SystemFolder, FontsFolder, CommonAppDataFolder,
        LocalAppDataFolder, ProgramFilesFolder, SystemFolder32, CommonFilesFolder;
    std::wstring BaseFolder, ProgramFolder, InstallFolder;
    // Folders and placeholders.
    std::wstring PerUserBaseFolder;  // base folder of a standard user's own install
    // A line outside <PREREQUISITES> and <MISCELLANEOUS> uses a folder that a
    // standard user cannot write.
    bool NeedsAdminFolders = false;
    std::wstring AccessFolder, AccessBits;  // Office Access run-time: folder, "32"/"64"
    int InstallScope = 0;
    HKEY ScopeRootKey = nullptr;
    RegistryAccessInfo RegistryAccess;
    int DefinitionCodePage = 0;
    bool BuilderPresent = false;
    bool TestMode = false;
    std::wstring EngineVersion;
    std::wstring LangForce;
    bool FromCdFlag = false;
    bool AnimationUnavailable = false;
    int AudioState = 0;
    bool NoUpgradeFolder = false;
    std::wstring FoundProduct, FoundFolder;
    std::wstring LogPath;
    bool ShowLogAtExit = false;
    std::wstring DesignatedTempFolder;
    std::wstring UserTempFolder;
    bool FormLoaded = false;
    std::wstring AudioFile;  // short path of the sound being played
    HINSTANCE Instance = nullptr;
    bool InstallRunning = false;

    // The install driver's own state.
    bool CancelAllowed = false;         // a Cancel during installation is acted on
    bool RollbackByUninstaller = false; // from now on a Cancel runs the new uninstaller
    bool InstallPhaseActive = false;    // the driver is running
    std::int64_t FileMoveThreshold = 0; // 0 copy, 1 move all, else move files above it (bytes)
    std::wstring InterferingProcessList;
    std::int64_t RestorePointSequence = 0;
    bool SkipRestorePoint = false;
    bool ProcessesShutDown = false;     // conflicting programs were ended in this run
    std::wstring UninstallDefinitionPath;  // the uninstall definition file being written
    std::wstring UninstallerPath;       // program folder + uninstaller name
    std::wstring OpenProgramLevel;      // requested execution level of OPENPROGRAM:
    DWORD LastExitCode = base::kExitSuccess;             // of the last program started and waited for
    DWORD LastStartedProcessId = 0;
    HANDLE UserToken = nullptr;         // the logged-on user's token, for starting programs as that user

    // Account decision.
    bool IsAdmin = false;
    int FirstAllowNonAdmin = 0;
    int UsedInstallMode = 0;
    // Who runs the setup and who is logged on, as the log reports them; the
    // logged-on user's state stays unknown (2) when the user-information
    // call fails, with its result kept.
    std::wstring ProcessAccountName;  // domain\user of the process token
    std::wstring LoggedOnUserName;
    int LoggedOnUserAdminState = 2;   // 0 not an administrator, 1 one, 2 unknown
    int UserInfoError = -991213;
    bool AdminTreatedAsNonAdmin = false;
    bool ImpersonateUser = false;     // per-user work is done as the logged-on user
    bool Impersonating = false;       // the thread impersonates that user now
    bool UserProfileWritable = false; // files can be made in that user's profile folder
    // An administrator's install for a standard user that puts every
    // shortcut in the all-users folders.
    bool AllUsersShortcutsForUser = false;
    // Elevated (0 no, 1 yes, 2 unknown) + 3 x UAC (the same); -1 when
    // neither is known or before Windows 6.
    int ElevationCode = -1;

    // The installation log's file name; LogPath above is where it lies.
    std::wstring LogFileName;

    // Start-up facts kept for the log: visual styles active, and the
    // data-execution-prevention policy (0 off/opt-in, 1 always on/opt-out,
    // 2 unknown).
    bool VisualStyles = false;
    int DepPolicy = 2;
    // The application title shown on windows (version resource's
    // FileDescription, or "Setup").
    std::wstring AppTitle = L"Setup";

    // Wizard, dialogs and the install driver's cancel windows.
    bool RestartOffer = false;           // the notice dialog offers its restart check box
    bool RestartDeferred = false;        // a needed restart was forbidden: exit code 3010
    bool WizardLoaded = false;           // progress only moves when the wizard was loaded
    bool RestorePointRequested = false;  // Alt+F11 in the wizard or the patch dialog
    bool RestorePointRefused = false;    // Alt+F11 on a Windows without System Restore
    // What the installation did, for the uninstall definition file and the
    // Add/Remove Programs entry.  The phases append; the records only read.
    int UninstallDefinitionNumber = 0;            // 0 for KVXun.dat, n for KVXun<n>.dat
    std::vector<std::wstring> OldRegistryLines;   // an upgraded version's undo lines, carried over
    struct UninstallTaskRecord {
        bool nonAdmin = false;  // created while impersonating the logged-on user
        std::wstring name, folder;
    };
    std::vector<UninstallTaskRecord> UninstallTaskRecords;  // scheduled tasks this run created
    std::wstring OfficeFirstRunAdded;             // Office versions given first-run settings
    // The installation that an upgrade or patch acts on (found by detection).
    records::FoundInstallation old;
};

struct RunState : RunFields, definition::ProgramSettings, prerequisites::RequirementState {
    RunState(base::Notices& n, base::Waits& w) : notices(n), waits(&w) {}
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    fileio::TextFiles files;
    // The installation log, written through a slot of `files`.
    fileio::LogWriter log{files};
    prerequisites::OsInfo os;
    definition::Language language;
    definition::DefinitionText definition;
    definition::SectionTable sections;
    definition::InstallItems items;
    // Every change this run makes, recorded just before it acts.
    journal::Journal journal;
    // What the run has done so far, in named parts.
    RunContext run;
    // This process's file-system redirection as the steps switch it.
    base::RedirectionSwitch redirection;
    // What the user chose, beside the definition's settings.
    Choices choices;
    // Held while this process may install the package: another run of it
    // that sees the mutex taken leaves its journal alone.
    base::KernelHandle RunMutex;
    // File steps that failed where the item's error mode let the
    // installation go on: the run does not end as "installed" then.
    int FilesNotInstalled = 0;
    // What the start found that the installation's log must say (an earlier
    // run rolled back, a definition fault in a silent run); written after
    // the log's header.
    std::vector<std::wstring> LogNotes;
    // Set by the form that runs the installation; null when nobody shows progress.
    FrontEnd* frontEnd = nullptr;
    // The account facts a test build hands in; null: the system's.
    AccountFacts* accountFacts = nullptr;
    // How the steps reach the user and end the run.
    base::Notices& notices;
    // How a long step waits, the program's windows answering meanwhile:
    // the forms' message loop.  Every fixed wait of the run goes through
    // it, so a test that runs the program in its own process may hand in
    // one that only pumps.
    base::Waits* waits;
    // What the requirement checks and the handling of a missing component
    // see of the run.
    prerequisites::RequirementContext requirements{
        *this, *this, os, language, log, files, redirection, notices,
        {TempFolder, SystemFolder, SetupFolder, ProgramFilesFolder}, CommandLine, DefinitionCodePage, IsAdmin,
        ElevationCode};

    // The definition asks for a restart at the end (REBOOT:1), or the run
    // found it needed.
    bool RestartWanted() const { return Reboot == 1 || run.outcome.restartNeeded; }

    // A string of the active language, plain or with "%1" and "%2" filled.
    std::wstring LangText(definition::LangString id) const;
    std::wstring FillLangText(definition::LangString id, const std::wstring& p1,
                              const std::wstring& p2) const;
    std::wstring LanguageName() const;
    bool LanguageIsEnglish() const;
};

// Selects the 32-bit or the 64-bit registry view for the run's reads and writes.
inline void SelectRegistryAccess(RunState& s, bool use64) {
    s.RegistryAccess = use64 ? RegistryAccessInfo{0x13F, 0x20119, 64} : RegistryAccessInfo{};
}

}  // namespace engine
