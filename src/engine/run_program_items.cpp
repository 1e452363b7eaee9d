#include "engine/run_program_items.h"

#include "base/handles.h"
#include "base/text.h"
#include "engine/execution_level.h"
#include "engine/run_program.h"
#include "engine/user_launch.h"
#include "session/accounts.h"

namespace engine {

namespace {

std::wstring FolderOf(const std::wstring& program) {
    const std::size_t slash = program.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : program.substr(0, slash);
}

// Runs one item; the label says how, as the log shows it.
bool RunItem(session::Session& s, const definition::RunProgramItem& item, const std::wstring& command) {
    const SplitCommandText split = SplitCommand(command);
    const bool executable = IsExecutable(split.program);
    const bool console = executable && IsConsoleProgram(split.program);
    const std::wstring folder = FolderOf(split.program);
    if (!folder.empty()) ::SetCurrentDirectoryW(folder.c_str());
    // A standard user who elevated the setup gets these items as themselves.
    const bool asUser = item.NaRunAsNa && s.IsAdmin && session::IsDifferentUser(s) && s.os.OsMajor >= 6;
    const std::wstring wait = item.Wait ? L"" : L"NO WAIT";
    auto label = [&](bool user, const wchar_t* extra) {
        std::wstring parts = user ? L"Run as Non-Admin" : L"";
        for (const std::wstring& part : {wait, std::wstring(extra)}) {
            if (part.empty()) continue;
            if (!parts.empty()) parts += L", ";
            parts += part;
        }
        return parts.empty() ? std::wstring(L" - RUN PROGRAM: ") : L" - RUN PROGRAM (" + parts + L"): ";
    };
    if (item.Wait || executable) {
        s.log.WriteEvent(label(asUser, console ? L"runmode 0" : L"") + command);
        if (asUser) return RunAsLoggedOnUser(s, split.program, split.arguments, folder, console, item.Wait);
        LaunchRequest request;
        request.program = split.program;
        request.arguments = split.arguments;
        request.folder = folder;
        request.wait = item.Wait;
        request.show = console ? SW_HIDE : SW_SHOWNORMAL;
        return RunProgram(s, request).started;
    }
    if (asUser) {
        s.log.WriteEvent(label(true, L"CmdExecute") + command);
        return RunAsLoggedOnUser(s, base::JoinPath(s.SystemFolder, L"cmd.exe"), L"/C \"" + command + L"\"",
                                 L"", true, false);
    }
    s.log.WriteEvent(label(false, L"") + command);
    LaunchRequest request;
    request.program = split.program;
    request.arguments = split.arguments;
    request.folder = folder;
    request.wait = false;
    request.method = LaunchMethod::ShellOpen;
    return RunProgram(s, request).started;
}

}  // namespace

std::wstring AbsoluteCommand(std::wstring_view command, std::wstring_view setupFolder) {
    std::wstring text(base::Trim(command));
    if (text.size() >= 2 && text[0] == L'\\' && text[1] != L'\\') text.erase(0, 1);
    const bool quoted = !text.empty() && text[0] == L'"';
    const std::wstring_view path = quoted ? std::wstring_view(text).substr(1) : std::wstring_view(text);
    const bool absolute = (path.size() >= 2 && path[1] == L':') || base::StartsWithNoCase(path, L"\\\\") ||
                          path.find(L"://") != std::wstring_view::npos ||
                          base::StartsWithNoCase(path, L"WWW.");
    if (absolute || path.empty()) return text;
    const std::wstring prefix = base::JoinPath(setupFolder, L"");
    return quoted ? L"\"" + prefix + std::wstring(path) : prefix + text;
}

SplitCommandText SplitCommand(std::wstring_view command) {
    const std::wstring_view text = base::Trim(command);
    if (!text.empty() && text.front() == L'"') {
        const std::size_t close = text.find(L'"', 1);
        if (close != std::wstring_view::npos)
            return {std::wstring(text.substr(1, close - 1)), base::TrimmedCopy(text.substr(close + 1))};
    }
    const std::wstring program = ProgramPartOf(text);
    if (program.empty()) return {std::wstring(text), L""};
    return {program, base::TrimmedCopy(text.substr(program.size()))};
}

void RunProgramItems(session::Session& s) {
    for (const auto& item : s.items.RunPrograms) {
        const bool ok = RunItem(s, item, AbsoluteCommand(item.Command, s.SetupFolder));
        s.log.WriteEvent(ok ? L" - RUN PROGRAM SUCCESSFUL" : L" - RUN PROGRAM FAILED!");
        ::SetCurrentDirectoryW(s.SetupFolder.c_str());
    }
}

}  // namespace engine
