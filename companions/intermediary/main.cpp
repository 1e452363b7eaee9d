// The intermediary helper, "KVXIntermediary.exe": a shortcut marked
// "<NOUAC>" starts it instead of its program, and it starts the scheduled
// task that runs the program elevated, so that no consent prompt appears.
//
//   KVXIntermediary.exe /R:<task>,\<folder> /A:<program> [arguments]
//       starts the task; when the task cannot be started, the program
//       itself (Windows then asks for consent as it would anyway)
//   KVXIntermediary.exe /U:<task>,\<folder> /Z:<n>
//       the same for the uninstaller's shortcut, with uninstall
//       definition file n (0 = "KVXun.dat") of this folder
//   KVXIntermediary.exe /FTS:"<program>" [arguments]
//       what the task runs: starts the program in its own folder
//
// Exit code 0 when something was started, 1 otherwise.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "base/command_line_text.h"
#include "base/dynamic_api.h"
#include "base/text.h"
#include "journal/task_run.h"

namespace {

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Start(const std::wstring& program, const std::wstring& arguments) {
    const std::wstring folder = FolderOf(program);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC;
    info.lpFile = program.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

// "<program> [arguments]" without quotes: the program is the longest
// leading part that names an existing file.
void SplitProgram(const std::wstring& text, std::wstring& program, std::wstring& arguments) {
    for (std::size_t end = text.size(); end > 0;) {
        if (IsFile(text.substr(0, end))) {
            program = text.substr(0, end);
            arguments = base::TrimmedCopy(std::wstring_view(text).substr(end));
            return;
        }
        const std::size_t space = text.rfind(L' ', end - 1);
        if (space == std::wstring::npos) break;
        end = space;
    }
    program = text;
    arguments.clear();
}

// "<task>,\<folder> /<key>:<rest>": task, folder and the rest.
bool SplitTaskReference(const std::wstring& text, const wchar_t* key, journal::TaskRequest& task, std::wstring& rest) {
    const std::size_t comma = text.find(L',');
    const std::size_t keyAt = base::FindNoCase(text, key);
    if (comma == std::wstring::npos || keyAt == std::wstring::npos || keyAt < comma) return false;
    task.TaskName = base::TrimmedCopy(std::wstring_view(text).substr(0, comma));
    task.TaskFolder = base::TrimmedCopy(std::wstring_view(text).substr(comma + 1, keyAt - comma - 1));
    rest = base::TrimmedCopy(std::wstring_view(text).substr(keyAt + std::wcslen(key)));
    return true;
}

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return FolderOf(std::wstring(path, n));
}

// The uninstaller of this folder with its definition file, for the
// uninstall shortcut when its task cannot be started.
bool StartUninstaller(const std::wstring& number) {
    const std::wstring folder = OwnFolder();
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\Uninstall-*.exe").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    const std::wstring definition = folder + (number == L"0" || number.empty() ? L"\\KVXun.dat" : L"\\KVXun" + number + L".dat");
    return Start(folder + L"\\" + found.cFileName, L"\"" + definition + L"\"");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    const std::wstring arguments = base::TrimmedCopy(base::ArgumentsAfterProgramName(::GetCommandLineW()));
    if (base::StartsWithNoCase(arguments, L"/FTS:")) {
        std::wstring rest = base::TrimmedCopy(std::wstring_view(arguments).substr(5));
        std::wstring program, programArguments;
        if (!rest.empty() && rest[0] == L'"') {
            const std::size_t close = rest.find(L'"', 1);
            program = rest.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
            if (close != std::wstring::npos) programArguments = base::TrimmedCopy(std::wstring_view(rest).substr(close + 1));
        } else {
            SplitProgram(rest, program, programArguments);
        }
        return Start(program, programArguments) ? 0 : 1;
    }
    const bool uninstall = base::StartsWithNoCase(arguments, L"/U:");
    if (!uninstall && !base::StartsWithNoCase(arguments, L"/R:")) return 1;
    journal::TaskRequest task;
    std::wstring rest;
    if (!SplitTaskReference(arguments.substr(3), uninstall ? L" /Z:" : L" /A:", task, rest)) return 1;
    if (journal::RunScheduledTask(task)) return 0;
    if (uninstall) return StartUninstaller(rest) ? 0 : 1;
    std::wstring program, programArguments;
    SplitProgram(rest, program, programArguments);
    return Start(program, programArguments) ? 0 : 1;
}
