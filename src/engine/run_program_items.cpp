#include "engine/run_program_items.h"

#include <shellapi.h>

#include "base/handles.h"
#include "base/text.h"
#include "engine/execution_level.h"
#include "session/log.h"

namespace engine {

namespace {

bool IsConsoleProgram(const std::wstring& program) {
    SHFILEINFOW info{};
    const DWORD_PTR type = ::SHGetFileInfoW(program.c_str(), 0, &info, sizeof info, SHGFI_EXETYPE);
    const WORD low = LOWORD(type);
    return type != 0 && HIWORD(type) == 0 && (low == 0x4550 /* PE */ || low == 0x5A4D /* MZ */);
}

void PumpPendingMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// ShellExecuteEx with the verb "open": waits (polling once a second while the
// user interface stays alive) when asked.
bool RunOpen(session::Session& s, const SplitCommandText& command, const std::wstring& folder, bool wait,
             int show) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = command.program.c_str();
    info.lpParameters = command.arguments.empty() ? nullptr : command.arguments.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = show;
    session::FlushLogQuietly(s);
    if (!::ShellExecuteExW(&info)) return false;
    base::KernelHandle process(info.hProcess);
    if (!wait || !process) return true;
    while (::WaitForSingleObject(process.get(), 1000) == WAIT_TIMEOUT) PumpPendingMessages();
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    s.LastExitCode = code;
    if (code == 3010) s.RebootNeeded = true;
    return true;
}

std::wstring FolderOf(const std::wstring& program) {
    const std::size_t slash = program.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : program.substr(0, slash);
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
        const std::wstring command = AbsoluteCommand(item.Command, s.SetupFolder);
        const SplitCommandText split = SplitCommand(command);
        const bool executable = !ProgramPartOf(command).empty();
        const bool console = executable && IsConsoleProgram(split.program);
        const std::wstring folder = FolderOf(split.program);
        std::wstring label;
        if (item.Wait) label = console ? L" - RUN PROGRAM (runmode 0): " : L" - RUN PROGRAM: ";
        else label = executable && console ? L" - RUN PROGRAM (NO WAIT, runmode 0): " : L" - RUN PROGRAM (NO WAIT): ";
        session::WriteLogEvent(s, label + command);
        const bool ok = RunOpen(s, split, folder, item.Wait && executable, console ? SW_HIDE : SW_SHOWNORMAL);
        session::WriteLogEvent(s, ok ? L" - RUN PROGRAM SUCCESSFUL" : L" - RUN PROGRAM FAILED!");
        ::SetCurrentDirectoryW(s.SetupFolder.c_str());
    }
}

}  // namespace engine
