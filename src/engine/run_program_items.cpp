/*
 * Runs each run-program item of the definition in turn, logging how it is started and whether that
 * worked. RunItem chooses the route. A waited item or an executable goes through RunProgram, or
 * through RunAsLoggedOnUser for a standard user who elevated the setup on Windows 6 or later. Any
 * other item is opened through the shell, or through cmd.exe /C when it must run as that user. The
 * current directory is the program's folder while an item starts, and the setup folder again after
 * it.
 */
#include "engine/run_program_items.h"

#include "base/handles.h"
#include "base/text.h"
#include "engine/execution_level.h"
#include "engine/run_program.h"
#include "engine/user_launch.h"
#include "machine/command_text.h"
#include "engine/accounts.h"

namespace engine {

namespace {

std::wstring FolderOf(const std::wstring& program) {
    const std::size_t slash = program.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : program.substr(0, slash);
}

// Runs one item; the label says how, as the log shows it.
bool RunItem(RunState& s, const definition::RunProgramItem& item, const std::wstring& command) {
    const machine::SplitCommandText split = machine::SplitCommand(command);
    const bool executable = machine::IsExecutable(split.program);
    const bool console = executable && IsConsoleProgram(split.program);
    const std::wstring folder = FolderOf(split.program);
    if (!folder.empty()) ::SetCurrentDirectoryW(folder.c_str());
    // A standard user who elevated the setup gets these items as themselves.
    const bool asUser = item.NaRunAsNa && s.IsAdmin && engine::IsDifferentUser(s) && s.os.OsMajor >= 6;
    const std::wstring wait = item.Wait ? L"" : L"NO WAIT";
    auto label = [&](bool user, const wchar_t* extra) {
        std::wstring parts = user ? L"Run as Non-Admin" : L"";
        for (const std::wstring& part : {wait, std::wstring(extra)}) {
            if (part.empty()) continue;
            if (!parts.empty()) parts += L", ";
            parts += part;
        }
        // A waited console item gives " - RUN PROGRAM (runmode 0): ". An unwaited item run as the
        // user through cmd gives " - RUN PROGRAM (Run as Non-Admin, NO WAIT, CmdExecute): ".
        return parts.empty() ? std::wstring(L" - RUN PROGRAM: ") : L" - RUN PROGRAM (" + parts + L"): ";
    };
    if (item.Wait || executable) {
        s.log.WriteEvent(label(asUser, console ? L"runmode 0" : L"") + command);
        if (asUser) return RunAsLoggedOnUser(s, split.program, split.arguments, folder, console, item.Wait);
        machine::LaunchRequest request;
        request.program = split.program;
        request.arguments = split.arguments;
        request.folder = folder;
        request.wait = item.Wait;
        request.show = console ? SW_HIDE : SW_SHOWNORMAL;
        return RunProgram(s, request).started;
    }
    if (asUser) {
        s.log.WriteEvent(label(true, L"CmdExecute") + command);
        // The whole command goes to cmd.exe in quotes, started as a console program and not waited
        // for.
        return RunAsLoggedOnUser(s, base::JoinPath(s.SystemFolder, L"cmd.exe"), L"/C \"" + command + L"\"",
                                 L"", true, false);
    }
    s.log.WriteEvent(label(false, L"") + command);
    machine::LaunchRequest request;
    request.program = split.program;
    request.arguments = split.arguments;
    request.folder = folder;
    request.wait = false;
    // A document or other non-executable is opened by its association; the shell gives no handle,
    // so it is never waited for.
    request.method = machine::LaunchMethod::ShellOpen;
    return RunProgram(s, request).started;
}

}  // namespace

void RunProgramItems(RunState& s) {
    for (const auto& item : s.items.RunPrograms) {
        const bool ok = RunItem(s, item, machine::AbsoluteCommand(item.Command, s.SetupFolder));
        s.log.WriteEvent(ok ? L" - RUN PROGRAM SUCCESSFUL" : L" - RUN PROGRAM FAILED!");
        ::SetCurrentDirectoryW(s.SetupFolder.c_str());
    }
}

}  // namespace engine
