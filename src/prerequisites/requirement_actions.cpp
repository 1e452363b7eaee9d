/*
 * Carries out what a failed custom prerequisite leads to: opening its web page, running its
 * installer programs, running the internet update helper, or running the pending installers of
 * blocks with action 4 before the installation. After an installer or helper run,
 * EvaluatePrerequisite checks the block again, and false means the component is now there. Each
 * path that gives up ends in EndWithoutComponent or notices.End with an exit code. The requirement
 * fields in c.state, filled by PrepareRequirement, name the block being handled.
 */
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

[[noreturn]] void EndWithoutComponent(RequirementContext& c, int exitCode) {
    // During the installation the log is open and tells what was tried; the
    // reason goes below it rather than into a new log that replaces it.
    if (c.log.IsOpen()) {
        c.log.Write(NotInstalledText(c.state.RequirementName));
        c.log.FlushQuietly();
    } else {
        c.notices.WriteAbortLog(NotInstalledText(c.state.RequirementName));
    }
    c.notices.End(exitCode);
}

// The component was fetched or installed but is still missing.
[[noreturn]] void FailureEnd(RequirementContext& c, machine::ProgramLauncher& launcher, const std::wstring& message, const std::wstring& silent) {
    c.notices.Report(message, silent, message, L"");
    c.state.exitCode = base::kExitComponentInstallFailed;
    // When connected, FollowWebPagePath ends the run itself with the stored code (or 17 if that
    // code is zero). The 18 below therefore applies only when offline.
    if (GetConnectionState().connected) FollowWebPagePath(c, launcher);
    EndWithoutComponent(c, 18);
}

struct Started {
    bool last = false;  // only the last command decides whether the installers could be started
    std::wstring lastCommand;

    // The program named in the failure message; a run list of separators
    // alone names none, and the message must not read as if one were lost.
    std::wstring LastProgramText() const { return lastCommand.empty() ? L"(none given)" : lastCommand; }
};

Started RunCommands(RequirementContext& c, machine::ProgramLauncher& launcher, const std::wstring& runList, bool elevate, bool log) {
    Started started;
    for (const std::wstring& command : SplitRunList(runList)) {
        // Each command is resolved against the setup folder and then split into program and
        // arguments.
        const machine::SplitCommandText split =
            machine::SplitCommand(machine::AbsoluteCommand(command, c.folders.setup));
        if (log) c.log.WriteEvent(L" - Running " + command);
        machine::LaunchRequest request;
        request.program = split.program;
        request.arguments = split.arguments;
        request.elevate = elevate;
        // Each command overwrites last, so an earlier failure is forgotten once a later command
        // starts. With no commands at all, last stays false and the failure message reads "(none
        // given)".
        started.last = RunInProgramFolder(c, launcher, request).started;
        started.lastCommand = command;
        if (log) c.log.WriteEvent(started.last ? L" - Success" : L" - Failed");
    }
    return started;
}

// True only for an administrator whose elevation code is not 0, 3 or 6. Only then does the helper
// get its instructions on its command line.
bool AdminWithToken(const RequirementContext& c) {
    const int code = c.elevationCode;
    return c.isAdmin && code != 0 && code != 3 && code != 6;
}

}  // namespace

void FollowWebPagePath(RequirementContext& c, machine::ProgramLauncher& launcher) {
    const std::wstring page =
        c.os.OsIs64Bit && !c.state.RequirementWebPage64.empty() ? c.state.RequirementWebPage64 : c.state.RequirementWebPage;
    // A silent run opens no browser: nobody is there to read the page.
    if (!page.empty() && !c.Silent()) {
        bool opened = false;
        // For a name containing FLASH, the page goes to Internet Explorer without waiting. The
        // copy under Program Files is used when that folder exists, otherwise IExplore.exe is
        // started by bare name. If that launch fails, or for any other name, OpenWebPage opens the
        // page.
        if (base::ContainsNoCase(c.state.RequirementName, L"FLASH")) {
            const std::wstring folder = base::JoinPath(c.folders.programFiles, L"Internet Explorer");
            machine::LaunchRequest request;
            request.program = ::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES
                                  ? base::JoinPath(folder, L"IExplore.exe")
                                  : L"IExplore.exe";
            request.arguments = page;
            request.wait = false;
            opened = launcher.Launch(request).started;
        }
        if (!opened) OpenWebPage(launcher, page, c.folders.temp, false);
    }
    // Whether or not a page opened, the run ends here: with the stored exit code, or with 17 when
    // none was set.
    EndWithoutComponent(c, c.state.exitCode != 0 ? c.state.exitCode : 17);
}

void CancelRequirement(RequirementContext& c, bool closeBox) {
    // Only closing the box keeps a stored exit code; any other cancel ends with 17.
    EndWithoutComponent(c, closeBox && c.state.exitCode != 0 ? c.state.exitCode : 17);
}

void InstallWithInstallers(RequirementContext& c, machine::ProgramLauncher& launcher) {
    const bool elevate = InstallNeedsElevation(c);
    // On majors below 6, an elevated run is preceded by the credentials notice, unless the run is
    // silent.
    if (elevate && c.os.OsMajor < 6 && !c.Silent()) {
        c.notices.Show(c.LangText(LangString::AdminCredentialsPrompt), L"");
    }
    const Started started = RunCommands(c, launcher, c.state.RequirementRunList, elevate, false);
    const std::wstring& name = c.state.RequirementName;
    if (!started.last) {
        const std::wstring message = L"Error: The installation program " + started.LastProgramText() +
                                     L" could not be started. The component was not installed and thus this program "
                                     L"can not be installed.";
        c.notices.Report(message, IsRequired(name) + L" The included installation program could not be run.", message, L"");
        EndWithoutComponent(c, 19);
    }
    // EvaluatePrerequisite answers true while the block still fails. False means the component is
    // present and the caller carries on.
    if (!EvaluatePrerequisite(c, launcher, c.state.RequirementIndex)) return;
    FailureEnd(c, launcher,
               c.LanguageIsEnglish() ? L"ERROR: For some reason, the installation did not succeed or there is some "
                                       L"other problem.  Installation will now end."
                                     : c.FillLangText(LangString::ComponentInstallFailed, name, L""),
               IsRequired(name) + L" Installation from included installation program was attempted but was not "
                                  L"successful.");
}

std::wstring HelperInstructions(const std::wstring& listUrl, const std::wstring& downloads) {
    // When the downloads already carry their own "/DL:", " /RMODE" is added. URL u with downloads
    // "a" gives "/URL:u /DL:a", and with "a /DL:b" it gives "/URL:u /RMODE /DL:a /DL:b".
    const wchar_t* separator = base::ContainsNoCase(downloads, L"/DL:") ? L" /RMODE /DL:" : L" /DL:";
    return L"/URL:" + listUrl + separator + downloads;
}

void InstallWithHelper(RequirementContext& c, machine::ProgramLauncher& launcher) {
    const std::wstring instructions = HelperInstructions(c.state.RequirementListUrl, c.state.RequirementDownloads);
    machine::LaunchRequest request;
    request.program = base::JoinPath(c.folders.temp, L"KVXIU.exe");
    if (AdminWithToken(c)) {
        request.arguments = instructions;
    } else {
        // An elevated helper may not see this account's command line
        // quoting intact; it reads its instructions from a file instead.
        bool written = false;
        try {
            // A slot of 0 means no file slot is free. The instructions then go on the command line
            // before /DEV, as they also do when writing throws.
            const int slot = c.files.FreeSlot();
            if (slot != 0) {
                c.files.OpenForOutput(base::JoinPath(c.folders.temp, L"kvxiuinterproc.dat"), slot,
                                      c.definitionCodePage, true);
                c.files.WriteText(slot, instructions, c.definitionCodePage, true);
                c.files.Close(slot);
                written = true;
            }
        } catch (const base::RuntimeError&) {
        }
        request.arguments = written ? L"/DEV" : instructions + L" /DEV";
        request.elevate = true;
        request.folder = c.folders.temp;
    }
    request.wait = true;
    request.show = machine::kShowAutomatic;
    request.method = machine::LaunchMethod::ShellWithHandle;
    const std::wstring& name = c.state.RequirementName;
    const std::wstring failed = c.FillLangText(LangString::ComponentInstallFailed, name, L"");
    // If the helper cannot start, FollowWebPagePath ends the run with the component-missing code.
    // The evaluation below therefore follows only a helper that started.
    if (!launcher.Launch(request).started) {
        const std::wstring message = c.LanguageIsEnglish() ? L"Error: Could not run the downloader.  You must "
                                                             L"manually download and install this component."
                                                           : failed;
        c.notices.Report(message, IsRequired(name) + L" The internet update helper could not be run.", message, L"");
        c.state.exitCode = base::kExitComponentMissing;
        FollowWebPagePath(c, launcher);
    }
    if (!EvaluatePrerequisite(c, launcher, c.state.RequirementIndex)) {
        // Unlike the installer path, success here is announced, except in a silent run.
        if (!c.Silent()) c.notices.Show(c.LangText(LangString::ComponentInstalled), L"");
        return;
    }
    FailureEnd(c, launcher, failed,
               IsRequired(name) + L" Download and installation through the internet update helper was attempted "
                                  L"but was not successful.");
}

// Runs the installers of every block that failed, has action 4 and names run files, in definition
// order. The BEGIN and END lines are written only when at least one such block exists.
void RunPreinstallPrerequisites(RequirementContext& c, machine::ProgramLauncher& launcher) {
    bool any = false;
    for (std::size_t n = 0; n < c.settings.CustomPrerequisites.size(); ++n) {
        auto& block = c.settings.CustomPrerequisites[n];
        if (!block.Failed || block.ActionToTake != 4 || block.RunFile.empty()) continue;
        if (!any) c.log.WriteEvent(L" - BEGIN Preinstall Prerequisite installations");
        any = true;
        const std::wstring name = block.Name;
        c.log.WriteEvent(L" - Running all .EXE's needed to install " + name);
        const Started started = RunCommands(c, launcher, block.RunFile, false, true);
        if (!started.last) {
            c.log.WriteEvent(L" - Failure on " + name +
                                          L" - it was NOT successfully installed because the .EXE program could not "
                                          L"be run.");
            c.log.WriteEvent(L" - ERROR: Because the prerequisite failed, the install cannot continue.");
            // The log is closed before the message is reported, and the run ends with the
            // installer-not-run exit code.
            c.notices.CloseLog();
            const std::wstring message =
                L"Error: The installation program " + started.LastProgramText() +
                L" could not be started. This was needed to install the " + name +
                L" missing requirement. Because it could not run, this program can not be installed.";
            c.notices.Report(message, IsRequired(name) + L" The included installation program could not be run.", message,
                             c.settings.ProgramName + L" - " + c.LangText(LangString::Notice));
            c.notices.End(base::kExitComponentInstallerNotRun);
        }
        c.log.WriteEvent(L" - Now retrying " + name + L" to see if it now exists.");
        // Blocks are numbered from 1 here, hence n + 1. False means the component now exists, and
        // the loop moves to the next block.
        if (!EvaluatePrerequisite(c, launcher, static_cast<int>(n) + 1)) {
            c.log.WriteEvent(L" - Success on " + name + L" - it was successfully installed and now exists.");
            continue;
        }
        c.log.WriteEvent(L" - Failure on " + name + L" - it was NOT successfully installed and does NOT exist.");
        c.log.WriteEvent(L" - ERROR: Because the prerequisite failed, the install cannot continue.");
        c.notices.CloseLog();
        const std::wstring message = c.LangText(LangString::ComputerMustHave) + L"\r\n" + name;
        c.notices.Report(message,
                         IsRequired(name) + L" Installation from included installation program was attempted but was "
                                            L"not successful.",
                         message, c.settings.ProgramName + L" - " + c.LangText(LangString::Notice));
        c.state.exitCode = base::kExitComponentInstallFailed;
        // When connected, this block's fields are filled first so that FollowWebPagePath offers
        // its page. That call ends the run, so End below is reached only when offline.
        if (GetConnectionState().connected) {
            PrepareRequirement(c, launcher, static_cast<int>(n) + 1);
            FollowWebPagePath(c, launcher);
        }
        c.notices.End(c.state.exitCode);
    }
    if (any) {
        c.log.WriteEvent(L" - END Preinstall Prerequisite installations");
        c.log.Write(L"");
    }
}

}  // namespace prerequisites
