/*
 * Starts the unpacked Setup.exe, waits for it and passes back its exit code, then reads the line
 * Setup.exe may leave in a hand-off file and starts what that line names. RunSetup tries
 * CreateProcessW first and falls back to the shell only when Windows answers that elevation is
 * required. OpenHandedProgram likewise starts a plain .exe directly and leaves everything else to
 * the shell. Both use the one shell entry point, resolved from the system folder. Results are
 * Windows error codes, ERROR_SUCCESS when the program ran.
 */
#include "setup_launch.h"

#include <shellapi.h>

#include <cwctype>
#include <vector>

#include "base/dynamic_api.h"
#include "base/file_system.h"
#include "bundle_format.h"

namespace bundle {

namespace {

// ERROR_ELEVATION_REQUIRED (Vista and later; the XP headers lack it).
constexpr DWORD kElevationRequired = 740;

// The shell is loaded from the system folder when first needed, never
// through the import table: shell32 brings libraries of its own, which
// must not be looked for beside a downloaded program.
BOOL ShellExecuteFromSystem(SHELLEXECUTEINFOW* info) {
    using ShellExecuteExFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
    // Resolved once, on the first call, and kept for the process; a failed lookup is kept too, so
    // every later call fails the same way.
    static const auto shellExecute = base::ResolveSystem<ShellExecuteExFn>(L"shell32.dll", "ShellExecuteExW");
    if (shellExecute == nullptr) {
        ::SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return shellExecute(info);
}

// Line ends count as blanks, so Trimmed also removes a trailing CR or LF.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trimmed(const std::wstring& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Waits with no time limit, and closes the handle whether or not the exit code could be read, so
// the caller must not use it afterwards.
DWORD WaitForExit(HANDLE process, DWORD& exitCode) {
    ::WaitForSingleObject(process, INFINITE);
    const DWORD error = ::GetExitCodeProcess(process, &exitCode) ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(process);
    return error;
}

// The program part of a command: up to the closing quote, else up to the
// first ".exe", ".com", ".bat" or ".pif" (paths hold blanks unquoted).
void SplitTarget(const std::wstring& target, std::wstring& program, std::wstring& arguments) {
    // A quoted program ends at the next quote; with no closing quote, the text is split as if
    // unquoted below.
    if (!target.empty() && target[0] == L'"') {
        const std::size_t close = target.find(L'"', 1);
        if (close != std::wstring::npos) {
            program = target.substr(1, close - 1);
            arguments = Trimmed(target.substr(close + 1));
            return;
        }
    }
    std::wstring upper = target;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    std::size_t end = std::wstring::npos;
    // The earliest extension wins: in C:\My Tools\a.exe b.com, ".EXE" ends at 17 and ".COM" at 23,
    // so the program is C:\My Tools\a.exe and the argument is b.com.
    for (const wchar_t* extension : {L".EXE", L".COM", L".BAT", L".PIF"}) {
        const std::size_t at = upper.find(extension);
        if (at != std::wstring::npos && (end == std::wstring::npos || at + 4 < end)) end = at + 4;
    }
    // Without any of the extensions, the whole text is the program and there are no arguments.
    program = end == std::wstring::npos ? target : target.substr(0, end);
    arguments = end == std::wstring::npos ? L"" : Trimmed(target.substr(end));
}

}  // namespace

DWORD RunSetup(const std::wstring& folder, const std::wstring& switches, DWORD& exitCode) {
    const std::wstring program = folder + L"\\" + kSetupProgram;
    // /BS always comes before the user's switches.
    const std::wstring arguments = switches.empty() ? L"/BS" : L"/BS " + switches;
    // The program is repeated, quoted, as the command line's first argument; the string is not
    // const because CreateProcessW may write into its buffer.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // No handles are inherited, and the unpacked folder becomes Setup.exe's current folder.
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                         &si, &pi)) {
        ::CloseHandle(pi.hThread);
        return WaitForExit(pi.hProcess, exitCode);
    }
    const DWORD error = ::GetLastError();
    if (error != kElevationRequired) return error;
    // Setup.exe's manifest asks for elevation: the shell shows the prompt.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpFile = program.c_str();
    info.lpParameters = arguments.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    // If the user declines the prompt, the shell's error comes back here, and main turns
    // ERROR_CANCELLED into its cancelled exit code.
    if (!ShellExecuteFromSystem(&info)) return ::GetLastError();
    // The shell can succeed without giving a process handle; that is reported as
    // ERROR_INVALID_HANDLE, and exitCode is left untouched.
    if (info.hProcess == nullptr) return ERROR_INVALID_HANDLE;
    return WaitForExit(info.hProcess, exitCode);
}

std::wstring HandOffFile() {
    const std::wstring temp = base::TempFolder();
    return temp.empty() ? std::wstring() : temp + L"\\KVXBSreturn.dat";
}

std::optional<std::wstring> TakeHandOff() {
    const std::wstring path = HandOffFile();
    // Sharing only reading: while a writer still holds the file open, the open fails and nothing
    // is handed off.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<char> bytes(64 * 1024);
    DWORD got = 0;
    const BOOL read = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(file);
    ::DeleteFileW(path.c_str());
    // The file is already deleted whatever it held, so a hand-off is acted on at most once, and
    // only its first 64 KB is read.
    if (!read || got == 0) return std::nullopt;
    // One line of ANSI text.
    std::size_t length = 0;
    while (length < got && bytes[length] != '\r' && bytes[length] != '\n') ++length;
    // The first call measures the line in the ANSI code page and the second converts it; a file
    // that starts with a line end gives zero units, an empty text and nothing to start.
    const int units = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(length), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(length), text.data(), units);
    text = Trimmed(text);
    if (text.empty()) return std::nullopt;
    return text;
}

bool OpenHandedProgram(const std::wstring& target) {
    std::wstring program, arguments;
    SplitTarget(target, program, arguments);
    const std::size_t slash = program.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? L"" : program.substr(0, slash);
    std::wstring upper = program;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    // Only a name ending in .EXE, with something before the extension, is started directly.
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, L".EXE") == 0) {
        // A program is started directly, in its own folder, inheriting nothing.
        std::wstring commandLine = L"\"" + program + L"\"";
        if (!arguments.empty()) commandLine += L" " + arguments;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // With no folder in the path, the program inherits the bootstrapper's current folder; both
        // handles are closed at once because the program is not waited for.
        if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
            return true;
        }
    }
    // Documents, web addresses and programs that need the shell (elevation).
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The shell shows no error box of its own; failure is known only from the returned flag.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = program.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    // An .exe whose direct start failed also ends up here, so one that needs elevation can still
    // be started by the shell.
    return ShellExecuteFromSystem(&info) != FALSE;
}

}  // namespace bundle
