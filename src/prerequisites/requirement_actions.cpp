#include "prerequisites/requirement_actions.h"

#include "base/errors.h"
#include "base/exit_codes.h"
#include "base/text.h"
#include "machine/command_text.h"
#include "prerequisites/custom_prerequisites.h"
#include "prerequisites/missing_requirement.h"
#include "prerequisites/requirement_commands.h"
#include "prerequisites/requirement_rights.h"
#include "prerequisites/web_link.h"
#include "session/abort.h"
#include "session/exit.h"
#include "session/log.h"

namespace prerequisites {

namespace {

using definition::LangString;

std::wstring NotInstalledText(const std::wstring& name) {
    return L"A required component, " + name +
           L", does not exist on the machine and was not installed. Therefore program installation cannot "
           L"proceed and will now end.";
}

std::wstring IsRequired(const std::wstring& name) {
    return name + L" is required but has not been installed on this system.";
}

[[noreturn]] void EndWithoutComponent(session::Session& s, int exitCode) {
    // During the installation the log is open and tells what was tried; the
    // reason goes below it rather than into a new log that replaces it.
    if (s.log.IsOpen()) {
        s.log.Write(NotInstalledText(s.RequirementName));
        s.log.FlushQuietly();
    } else {
        session::WriteAbortLog(s, NotInstalledText(s.RequirementName));
    }
    session::ExitWith(s, exitCode);
}

// The component was fetched or installed but is still missing.
[[noreturn]] void FailureEnd(session::Session& s, machine::ProgramLauncher& launcher, const std::wstring& message, const std::wstring& silent) {
    s.PendingMessage = message;
    session::ReportPendingMessage(s, silent, message);
    s.ExitCode = base::kExitComponentInstallFailed;
    if (GetConnectionState().connected) FollowWebPagePath(s, launcher);
    EndWithoutComponent(s, 18);
}

struct Started {
    bool last = false;  // only the last command decides whether the installers could be started
    std::wstring lastCommand;

    // The program named in the failure message; a run list of separators
    // alone names none, and the message must not read as if one were lost.
    std::wstring LastProgramText() const { return lastCommand.empty() ? L"(none given)" : lastCommand; }
};

Started RunCommands(session::Session& s, machine::ProgramLauncher& launcher, const std::wstring& runList, bool elevate, bool log) {
    Started started;
    for (const std::wstring& command : SplitRunList(runList)) {
        const machine::SplitCommandText split =
            machine::SplitCommand(machine::AbsoluteCommand(command, s.SetupFolder));
        if (log) s.log.WriteEvent(L" - Running " + command);
        machine::LaunchRequest request;
        request.program = split.program;
        request.arguments = split.arguments;
        request.elevate = elevate;
        started.last = RunInProgramFolder(s, launcher, request).started;
        started.lastCommand = command;
        if (log) s.log.WriteEvent(started.last ? L" - Success" : L" - Failed");
    }
    return started;
}

bool AdminWithToken(const session::Session& s) {
    const int code = s.ElevationCode;
    return s.IsAdmin && code != 0 && code != 3 && code != 6;
}

}  // namespace

void FollowWebPagePath(session::Session& s, machine::ProgramLauncher& launcher) {
    const std::wstring page =
        s.os.OsIs64Bit && !s.RequirementWebPage64.empty() ? s.RequirementWebPage64 : s.RequirementWebPage;
    // A silent run opens no browser: nobody is there to read the page.
    if (!page.empty() && s.RunMode != 2) {
        bool opened = false;
        if (base::ContainsNoCase(s.RequirementName, L"FLASH")) {
            const std::wstring folder = base::JoinPath(s.ProgramFilesFolder, L"Internet Explorer");
            machine::LaunchRequest request;
            request.program = ::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES
                                  ? base::JoinPath(folder, L"IExplore.exe")
                                  : L"IExplore.exe";
            request.arguments = page;
            request.wait = false;
            opened = launcher.Launch(request).started;
        }
        if (!opened) OpenWebPage(launcher, page, s.TempFolder, false);
    }
    EndWithoutComponent(s, s.ExitCode != 0 ? s.ExitCode : 17);
}

void CancelRequirement(session::Session& s, bool closeBox) {
    EndWithoutComponent(s, closeBox && s.ExitCode != 0 ? s.ExitCode : 17);
}

void InstallWithInstallers(session::Session& s, machine::ProgramLauncher& launcher) {
    const bool elevate = InstallNeedsElevation(s);
    if (elevate && s.os.OsMajor < 6 && s.RunMode != 2) {
        s.PendingMessage = s.LangText(LangString::AdminCredentialsPrompt);
        session::ShowPendingMessage(s);
    }
    const Started started = RunCommands(s, launcher, s.RequirementRunList, elevate, false);
    const std::wstring& name = s.RequirementName;
    if (!started.last) {
        s.PendingMessage = L"Error: The installation program " + started.LastProgramText() +
                           L" could not be started. The component was not installed and thus this program can not be "
                           L"installed.";
        session::ReportPendingMessage(s, IsRequired(name) + L" The included installation program could not be run.",
                                      s.PendingMessage);
        EndWithoutComponent(s, 19);
    }
    if (!EvaluatePrerequisite(s, launcher, s.RequirementIndex)) return;
    FailureEnd(s, launcher,
               s.LanguageIsEnglish() ? L"ERROR: For some reason, the installation did not succeed or there is some "
                                       L"other problem.  Installation will now end."
                                     : s.FillLangText(LangString::ComponentInstallFailed, name, L""),
               IsRequired(name) + L" Installation from included installation program was attempted but was not "
                                  L"successful.");
}

std::wstring HelperInstructions(const std::wstring& listUrl, const std::wstring& downloads) {
    const wchar_t* separator = base::ContainsNoCase(downloads, L"/DL:") ? L" /RMODE /DL:" : L" /DL:";
    return L"/URL:" + listUrl + separator + downloads;
}

void InstallWithHelper(session::Session& s, machine::ProgramLauncher& launcher) {
    const std::wstring instructions = HelperInstructions(s.RequirementListUrl, s.RequirementDownloads);
    machine::LaunchRequest request;
    request.program = base::JoinPath(s.TempFolder, L"KVXIU.exe");
    if (AdminWithToken(s)) {
        request.arguments = instructions;
    } else {
        // An elevated helper may not see this account's command line
        // quoting intact; it reads its instructions from a file instead.
        bool written = false;
        try {
            const int slot = s.files.FreeSlot();
            if (slot != 0) {
                s.files.OpenForOutput(base::JoinPath(s.TempFolder, L"kvxiuinterproc.dat"), slot,
                                      s.DefinitionCodePage, true);
                s.files.WriteText(slot, instructions, s.DefinitionCodePage, true);
                s.files.Close(slot);
                written = true;
            }
        } catch (const base::RuntimeError&) {
        }
        request.arguments = written ? L"/DEV" : instructions + L" /DEV";
        request.elevate = true;
        request.folder = s.TempFolder;
    }
    request.wait = true;
    request.show = machine::kShowAutomatic;
    request.method = machine::LaunchMethod::ShellWithHandle;
    const std::wstring& name = s.RequirementName;
    const std::wstring failed = s.FillLangText(LangString::ComponentInstallFailed, name, L"");
    if (!launcher.Launch(request).started) {
        s.PendingMessage = s.LanguageIsEnglish() ? L"Error: Could not run the downloader.  You must manually "
                                                   L"download and install this component."
                                                 : failed;
        session::ReportPendingMessage(s, IsRequired(name) + L" The internet update helper could not be run.",
                                      s.PendingMessage);
        s.ExitCode = base::kExitComponentMissing;
        FollowWebPagePath(s, launcher);
    }
    if (!EvaluatePrerequisite(s, launcher, s.RequirementIndex)) {
        if (s.RunMode != 2) {
            s.PendingMessage = s.LangText(LangString::ComponentInstalled);
            session::ShowPendingMessage(s);
        }
        return;
    }
    FailureEnd(s, launcher, failed,
               IsRequired(name) + L" Download and installation through the internet update helper was attempted "
                                  L"but was not successful.");
}

void RunPreinstallPrerequisites(session::Session& s, machine::ProgramLauncher& launcher) {
    bool any = false;
    for (std::size_t n = 0; n < s.CustomPrerequisites.size(); ++n) {
        auto& block = s.CustomPrerequisites[n];
        if (!block.Failed || block.ActionToTake != 4 || block.RunFile.empty()) continue;
        if (!any) s.log.WriteEvent(L" - BEGIN Preinstall Prerequisite installations");
        any = true;
        const std::wstring name = block.Name;
        s.log.WriteEvent(L" - Running all .EXE's needed to install " + name);
        const Started started = RunCommands(s, launcher, block.RunFile, false, true);
        if (!started.last) {
            s.log.WriteEvent(L" - Failure on " + name +
                                          L" - it was NOT successfully installed because the .EXE program could not "
                                          L"be run.");
            s.log.WriteEvent(L" - ERROR: Because the prerequisite failed, the install cannot continue.");
            session::CloseLog(s);
            s.PendingMessage = L"Error: The installation program " + started.LastProgramText() +
                               L" could not be started. This was needed to install the " + name +
                               L" missing requirement. Because it could not run, this program can not be installed.";
            session::ReportPendingMessage(s, IsRequired(name) + L" The included installation program could not be run.",
                                          s.PendingMessage, s.ProgramName + L" - " + s.LangText(LangString::Notice));
            session::ExitWith(s, base::kExitComponentInstallerNotRun);
        }
        s.log.WriteEvent(L" - Now retrying " + name + L" to see if it now exists.");
        if (!EvaluatePrerequisite(s, launcher, static_cast<int>(n) + 1)) {
            s.log.WriteEvent(L" - Success on " + name + L" - it was successfully installed and now exists.");
            continue;
        }
        s.log.WriteEvent(L" - Failure on " + name + L" - it was NOT successfully installed and does NOT exist.");
        s.log.WriteEvent(L" - ERROR: Because the prerequisite failed, the install cannot continue.");
        session::CloseLog(s);
        s.PendingMessage = s.LangText(LangString::ComputerMustHave) + L"\r\n" + name;
        session::ReportPendingMessage(s,
                                      IsRequired(name) + L" Installation from included installation program was "
                                                         L"attempted but was not successful.",
                                      s.PendingMessage, s.ProgramName + L" - " + s.LangText(LangString::Notice));
        s.ExitCode = base::kExitComponentInstallFailed;
        if (GetConnectionState().connected) {
            PrepareRequirement(s, launcher, static_cast<int>(n) + 1);
            FollowWebPagePath(s, launcher);
        }
        session::ExitSetup(s);
    }
    if (any) {
        s.log.WriteEvent(L" - END Preinstall Prerequisite installations");
        s.log.Write(L"");
    }
}

}  // namespace prerequisites
