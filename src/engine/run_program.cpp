/*
 * Starts programs for the run and, when asked, waits for them while the session's windows keep
 * answering. RunProgram chooses the window state and hands marked Office packages to another
 * routine. Start launches the program by one of three methods and records the child's process id
 * when it gets one. WaitFor loops on the process handle and the message queue, acts on Cancel, and
 * applies the timeout and watch-file rules. After a timeout the program can be ended by its image
 * name; a normal end stores the exit code, and 3010 flags a restart.
 */
#include "engine/run_program.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include "base/dynamic_api.h"
#include "base/errors.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "engine/install_run.h"
#include "engine/office_silent.h"
#include "machine/command_text.h"

namespace engine {

namespace {

// Returns everything before the last backslash, or an empty string for a bare name, so the launch
// is then given no working folder.
std::wstring FolderOf(const std::wstring& program) {
    const std::size_t slash = program.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : program.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The watch file's first 30 lines hold the text (upper case).
bool WatchTextIn(RunState& s, const std::wstring& file, const std::wstring& text) {
    try {
        // Both sides are upper-cased, so the match ignores case; a file that cannot be read counts
        // as not holding the text.
        const std::wstring contents = base::UpperCase(s.files.GetContents(file, -1).text);
        std::size_t end = 0;
        // Each pass moves end to the next line break. After the limit, or when no break is left
        // (npos), the search stops, and substr up to npos keeps the whole file.
        for (int line = 0; line < 30 && end != std::wstring::npos; ++line) end = contents.find(L'\n', end + 1);
        return contents.substr(0, end).find(base::UpperCase(text)) != std::wstring::npos;
    } catch (const base::RuntimeError&) {
        return false;
    }
}

void KillByName(const std::wstring& name) {
    base::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (!base::EqualsNoCase(entry.szExeFile, name)) continue;
        base::KernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (process) ::TerminateProcess(process.get(), 1);
    }
}

// The program cmd.exe runs for "/C": what to end when the wait times out.
std::wstring ProgramToKill(const machine::LaunchRequest& r) {
    // Any launcher other than cmd.exe, or cmd.exe without /C, is itself the program to end.
    if (!base::EndsWithNoCase(r.program, L"cmd.exe")) return NameOf(r.program);
    std::wstring_view args = base::Trim(r.arguments);
    if (!base::StartsWithNoCase(args, L"/C")) return NameOf(r.program);
    args = base::Trim(args.substr(2));
    std::wstring inner;
    // A quoted inner command ends at the next quote; otherwise it runs through the first ".EXE".
    // For /C "C:\x\tool.exe" -a the name is tool.exe, and for /C setup.exe /q it is setup.exe.
    if (!args.empty() && args.front() == L'"') inner = std::wstring(args.substr(1, args.find(L'"', 1) - 1));
    else inner = std::wstring(args.substr(0, base::FindNoCase(args, L".EXE") + 4));
    return NameOf(inner);
}

struct BringToFront {
    DWORD processId;
};

BOOL CALLBACK RaiseWindowOf(HWND hwnd, LPARAM param) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // Only a visible top-level window of the started process is raised; returning FALSE stops the
    // enumeration after the first one.
    if (pid == reinterpret_cast<BringToFront*>(param)->processId && ::IsWindowVisible(hwnd)) {
        ::SetForegroundWindow(hwnd);
        return FALSE;
    }
    return TRUE;
}

// Waits once a second for the process, keeping the user interface alive.
void WaitFor(RunState& s, HANDLE process, const machine::LaunchRequest& r, machine::LaunchResult& result) {
    int seconds = 0;
    bool timeoutLifted = false;
    for (;;) {
        // A polled launch looks four times a second. The wait also returns when input reaches this
        // thread's queue, so the windows are pumped at once.
        const DWORD wait = ::MsgWaitForMultipleObjects(1, &process, FALSE,
                                                       r.method == machine::LaunchMethod::Polled ? 250 : 1000,
                                                       QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) break;
        // The session's own loop keeps the window alive; waiting is a safe
        // point, so a Cancel asked for meanwhile ends the run here instead of
        // letting the later phases go on.
        s.waits->Pump();
        ActOnCancelRequest(s);
        // Only a wait that timed out counts towards the timeout; input and other returns loop
        // straight back.
        if (wait != WAIT_TIMEOUT) continue;
        ++seconds;
        if (r.bringToFront && seconds % 3 == 0) {
            BringToFront target{s.LastStartedProcessId};
            ::EnumWindows(RaiseWindowOf, reinterpret_cast<LPARAM>(&target));
        }
        // At the limit, the watch rules decide. No watch file, or one not on disk, means timed
        // out; watch text found ends the wait; a file on disk with no watch text lifts the limit;
        // text not yet found is checked again on each later counted wait. With a limit of 60, a
        // watch file present and no text, the 60th count lifts the limit, and the loop then waits
        // for the process alone.
        if (r.timeoutSeconds <= 0 || timeoutLifted || seconds < r.timeoutSeconds) continue;
        if (r.watchFile.empty() || !base::FileExistsPlain(r.watchFile)) {
            result.timedOut = true;
            return;
        }
        if (!r.watchText.empty() && WatchTextIn(s, r.watchFile, r.watchText)) {
            result.watchTextFound = true;
            return;
        }
        if (r.watchText.empty()) timeoutLifted = true;
    }
    ::GetExitCodeProcess(process, &result.exitCode);
}

base::KernelHandle Start(RunState& s, const machine::LaunchRequest& r, int show, machine::LaunchResult& result) {
    const std::wstring folder = r.folder.empty() ? FolderOf(r.program) : r.folder;
    s.log.FlushQuietly();  // nothing logged so far is lost if the child takes us down
    if (r.method == machine::LaunchMethod::ShellOpen) {
        const auto code = reinterpret_cast<INT_PTR>(::ShellExecuteW(
            nullptr, L"Open", r.program.c_str(), r.arguments.empty() ? nullptr : r.arguments.c_str(),
            folder.empty() ? nullptr : folder.c_str(), show));
        // ShellExecuteW reports success with a value above 32. It gives no process handle, so a
        // ShellOpen launch is never waited for.
        result.started = code > 32;
        return {};
    }
    if (r.method == machine::LaunchMethod::ShellWithHandle) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = r.elevate ? L"runas" : L"open";
        info.lpFile = r.program.c_str();
        info.lpParameters = r.arguments.empty() ? nullptr : r.arguments.c_str();
        info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
        info.nShow = show;
        result.started = ::ShellExecuteExW(&info) != FALSE;
        using GetProcessIdFn = DWORD(WINAPI*)(HANDLE);  // XP SP1 and later
        static const auto processId = base::ResolveSystem<GetProcessIdFn>(L"kernel32.dll", "GetProcessId");
        // GetProcessId is resolved once at run time; when it or the handle is missing,
        // LastStartedProcessId keeps its earlier value. A null hProcess yields an empty handle,
        // and RunProgram then returns without waiting.
        if (info.hProcess != nullptr && processId != nullptr) s.LastStartedProcessId = processId(info.hProcess);
        return base::KernelHandle(info.hProcess);
    }
    // The program is quoted so a path with spaces stays one argument: C:\Program Files\a.exe with
    // /q becomes "C:\Program Files\a.exe" /q.
    std::wstring commandLine = L"\"" + r.program + L"\"";
    if (!r.arguments.empty()) commandLine += L" " + r.arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi{};
    result.started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      folder.empty() ? nullptr : folder.c_str(), &si, &pi) != FALSE;
    if (!result.started) return {};
    ::CloseHandle(pi.hThread);
    s.LastStartedProcessId = pi.dwProcessId;
    return base::KernelHandle(pi.hProcess);
}

}  // namespace

bool IsConsoleProgram(const std::wstring& program) {
    SHFILEINFOW info{};
    const DWORD_PTR type = ::SHGetFileInfoW(program.c_str(), 0, &info, sizeof info, SHGFI_EXETYPE);
    const WORD low = LOWORD(type);
    // A Windows program reports its subsystem version in the high word. A zero high word with a PE
    // or MZ signature therefore means a console program, an MS-DOS program or a batch file.
    return type != 0 && HIWORD(type) == 0 && (low == 0x4550 /* PE */ || low == 0x5A4D /* MZ */);
}

machine::LaunchResult RunProgram(RunState& s, const machine::LaunchRequest& request) {
    if (request.wait && base::ContainsNoCase(request.program, kOfficeSilentMarker))
        return RunOfficePackageSilently(s, request);
    machine::LaunchResult result;
    int show = request.show;
    if (show == machine::kShowAutomatic)
        show = machine::IsExecutable(request.program) && IsConsoleProgram(request.program) ? SW_HIDE : SW_SHOWNORMAL;
    base::KernelHandle process = Start(s, request, show, result);
    // No wait happens for a launch that failed, was not asked to wait, or gave no process handle.
    if (!result.started || !request.wait || !process) return result;
    WaitFor(s, process.get(), request, result);
    if (result.timedOut) {
        if (request.killOnTimeout) KillByName(ProgramToKill(request));
        // A timed-out program counts as not started, and its exit code is not recorded.
        result.started = false;
        return result;
    }
    s.LastExitCode = result.exitCode;
    if (result.exitCode == 3010) s.run.outcome.restartNeeded = true;  // the finish asks for a restart
    return result;
}

std::optional<DWORD> RunAndWait(RunState& s, const std::wstring& program,
                                const std::wstring& arguments) {
    machine::LaunchRequest request;
    request.program = program;
    request.arguments = arguments;
    request.method = machine::LaunchMethod::Direct;
    request.show = SW_SHOWNORMAL;
    machine::LaunchResult result = RunProgram(s, request);
    if (!result.started) return std::nullopt;
    return result.exitCode;
}

void ReleaseMediumIntegrityLauncher(RunState& s) {
    if (s.UserToken != nullptr) {
        ::CloseHandle(s.UserToken);
        s.UserToken = nullptr;
    }
}

}  // namespace engine
