/*
 * Starts the finish page's program or readme as the logged-on user rather than with the setup's
 * rights. OpenProgramLaunchMode picks a mode and OpenAsUser acts on it. Modes 1 and 2 write the
 * command to a return file for the bootstrapper. Modes 3 and 4 go through RunAsLoggedOnUser, which
 * uses s.UserToken or one found by scanning console-session processes. Other cases, and a mode 3
 * failure, use a shell launch through RunProgram. OpenProgramLaunchMode can set
 * run.openProgram.elevated to false, and later calls to OpenProgramElevated then see false.
 */
#include "engine/user_launch.h"

#include <tlhelp32.h>

#include "base/dynamic_api.h"
#include "base/errors.h"
#include "base/handles.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "engine/execution_level.h"
#include "engine/run_program.h"
#include "engine/run_program_items.h"
#include "machine/command_text.h"
#include "engine/account_facts.h"

namespace engine {

namespace {

constexpr DWORD kMediumIntegrity = 0x2000;
constexpr int kTokenIntegrityLevelClass = 25;  // TokenIntegrityLevel (Vista)

// The first call only learns the size. The buffer then holds a mandatory label that starts with a
// SID_AND_ATTRIBUTES, and the last sub-authority of the label's SID is the integrity level. A SID
// with no sub-authorities counts as not medium.
bool IsMediumIntegrity(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, static_cast<TOKEN_INFORMATION_CLASS>(kTokenIntegrityLevelClass), nullptr, 0, &size);
    if (size == 0) return false;
    std::string buffer(size, '\0');
    if (!::GetTokenInformation(token, static_cast<TOKEN_INFORMATION_CLASS>(kTokenIntegrityLevelClass),
                               buffer.data(), size, &size))
        return false;
    PSID sid = reinterpret_cast<SID_AND_ATTRIBUTES*>(buffer.data())->Sid;
    const DWORD count = *::GetSidSubAuthorityCount(sid);
    return count > 0 && *::GetSidSubAuthority(sid, count - 1) == kMediumIntegrity;
}

// A primary token of a medium-integrity process in the console session.
HANDLE FindUserToken() {
    using ActiveSessionFn = DWORD(WINAPI*)();
    auto activeSession = base::ResolveSystem<ActiveSessionFn>(L"kernel32.dll", "WTSGetActiveConsoleSessionId");
    // When WTSGetActiveConsoleSessionId cannot be resolved, session 0 is used.
    const DWORD console = activeSession ? activeSession() : 0;
    base::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return nullptr;
    HANDLE fallback = nullptr;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        DWORD sessionId = 0;
        // Processes that cannot be queried, opened or duplicated are skipped, not treated as
        // failures.
        if (!::ProcessIdToSessionId(entry.th32ProcessID, &sessionId) || sessionId != console) continue;
        base::KernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID));
        base::KernelHandle token;
        if (!process || !::OpenProcessToken(process.get(), TOKEN_DUPLICATE | TOKEN_QUERY, token.put())) continue;
        if (!IsMediumIntegrity(token.get())) continue;
        HANDLE primary = nullptr;
        // A primary token is made because the process-creation call takes one.
        if (!::DuplicateTokenEx(token.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                                &primary))
            continue;
        // The first Explorer found wins at once and any fallback is closed. Otherwise the first
        // other qualifying process is kept and later ones are closed. The caller owns the handle
        // returned.
        if (base::EqualsNoCase(entry.szExeFile, L"EXPLORER.EXE")) {
            if (fallback) ::CloseHandle(fallback);
            return primary;
        }
        if (fallback == nullptr) fallback = primary;
        else ::CloseHandle(primary);
    }
    return fallback;
}

}  // namespace

bool RunAsLoggedOnUser(RunState& s, const std::wstring& program, const std::wstring& arguments,
                       const std::wstring& folder, bool hidden, bool wait) {
    using CreateWithTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID, LPCWSTR,
                                            LPSTARTUPINFOW, LPPROCESS_INFORMATION);
    auto createWithToken = base::ResolveSystem<CreateWithTokenFn>(L"advapi32.dll", "CreateProcessWithTokenW");
    if (createWithToken == nullptr) return false;
    // A token found here is kept in s.UserToken, so later launches reuse it.
    if (s.UserToken == nullptr) s.UserToken = FindUserToken();
    if (s.UserToken == nullptr) return false;
    // The program is quoted so a path with spaces stays one token. The arguments are appended as
    // given.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    std::wstring directory = folder;
    // Without a folder, the program's own folder is used: "C:\App\run.exe" gives "C:\App".
    if (directory.empty()) directory = program.substr(0, program.rfind(L'\\'));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(hidden ? SW_HIDE : SW_SHOWNORMAL);
    PROCESS_INFORMATION pi{};
    // No application name is passed, so the program is taken from the writable command line.
    if (!createWithToken(s.UserToken, 0, nullptr, commandLine.data(), 0, nullptr,
                         directory.empty() ? nullptr : directory.c_str(), &si, &pi))
        return false;
    // Both handles are closed on return, whether or not the call waits.
    base::KernelHandle process(pi.hProcess);
    base::KernelHandle thread(pi.hThread);
    // Waiting polls once a second and pumps s.waits between polls. The exit code goes to
    // LastExitCode.
    if (wait) {
        while (::WaitForSingleObject(process.get(), 1000) == WAIT_TIMEOUT) s.waits->Pump();
        ::GetExitCodeProcess(process.get(), &s.LastExitCode);
    }
    return true;
}

bool OpenProgramElevated(const RunState& s) {
    return s.run.openProgram.elevated.value_or(s.RequiresElevatedAdmin);
}

int OpenProgramLaunchMode(RunState& s) {
    // /IBS is checked before the main bootstrapper, and either hand-off applies only to a program
    // that runs unelevated.
    if (definition::HasSwitch(s.CommandLine, L"/IBS") && !OpenProgramElevated(s)) return 2;
    if (definition::StartedByBootstrapper(s.CommandLine) && !OpenProgramElevated(s)) return 1;
    // This only warns: the run goes on and the mode is still chosen below.
    if (s.AdminTreatedAsNonAdmin && OpenProgramElevated(s)) {
        s.notices.Tell(L"KVXSET.DAT SETTINGS ERROR: You have specified that your install is to be treated as a "
                       L"non-admin install when run by an admin, but yet your program to run at the end of install "
                       L"requires elevated admin rights.  If your program requires elevated admin rights, then you "
                       L"should not be treating an admin as a non-admin.  Please adjust your settings accordingly.");
    }
    // The elevated flag is cleared for the rest of the run. Before Vista the code falls through,
    // and the mode 3 test needs Vista too, so the result is 0.
    if (s.ImpersonateUser && s.IsAdmin && s.OpenProgramLevel != L"requireAdministrator") {
        s.run.openProgram.elevated = false;
        if (s.os.OsMajor >= 6) return 4;
    }
    // An administrator's program under user account control starts without
    // the setup's elevation.
    if (s.os.OsMajor >= 6 && !OpenProgramElevated(s) && (s.IsAdmin || s.AdminTreatedAsNonAdmin) &&
        engine::Facts(s).UacState() == 1)
        return 3;
    return 0;
}

void OpenAsUser(RunState& s, const std::wstring& command) {
    const std::wstring target = base::TrimmedCopy(command);
    const int mode = OpenProgramLaunchMode(s);
    if (mode == 1 || mode == 2) {
        // The program that started this setup reads the file from its own
        // temporary folder: the logged-on user's, which differs from this
        // process's when an administrator's account elevated it.
        const std::wstring& temp = s.UserTempFolder.empty() ? s.TempFolder : s.UserTempFolder;
        // Example: mode 1 writes the trimmed command to KVXBSreturn.dat in the user's temporary
        // folder, or in TempFolder when that is unknown.
        const std::wstring file = base::JoinPath(temp, mode == 1 ? L"KVXBSreturn.dat" : L"KVXIUBSreturn.dat");
        try {
            const int slot = s.files.FreeSlot();
            s.files.OpenForOutput(file, slot, 0, false);
            s.files.WriteText(slot, target, 0, true);
            s.files.Close(slot);
        } catch (const base::RuntimeError&) {
            // The bootstrapper then simply opens nothing.
        }
        return;
    }
    const machine::SplitCommandText split = machine::SplitCommand(target);
    // An executable starts directly. Anything else goes through cmd /C in a hidden window, so the
    // shell opens it.
    const bool executable = machine::IsExecutable(split.program);
    const std::wstring cmd = base::JoinPath(s.SystemFolder, L"cmd.exe");
    if (mode == 3 || mode == 4) {
        const bool ok = executable ? RunAsLoggedOnUser(s, split.program, split.arguments, L"", false, false)
                                   : RunAsLoggedOnUser(s, cmd, L"/C \"" + target + L"\"", L"", true, false);
        if (ok) return;
        // A failed mode 4 launch has no fallback, and the user is told only in a wizard run. A
        // failed mode 3 launch falls through to the ordinary shell launch below.
        if (mode == 4) {
            if (s.RunMode == definition::RunMode::Wizard)
                s.notices.Tell(L"There was a problem running the program automatically from the installer. "
                               L"Please just manually run the program.");
            return;
        }
    }
    machine::LaunchRequest request;
    request.program = split.program;
    request.arguments = split.arguments;
    request.wait = false;
    // Nothing waits for the program. An executable uses ShellWithHandle and anything else uses
    // ShellOpen.
    request.method = executable ? machine::LaunchMethod::ShellWithHandle : machine::LaunchMethod::ShellOpen;
    RunProgram(s, request);
}

bool OpenReadmeAsUser(RunState& s, const std::wstring& readme) {
    const bool otherAccount = s.ImpersonateUser && s.IsAdmin;
    const bool elevated = (s.IsAdmin || s.AdminTreatedAsNonAdmin) && engine::Facts(s).UacState() == 1;
    // Before Vista, or when the setup runs neither elevated nor under another account, the result
    // is false and the caller opens the readme itself.
    if (s.os.OsMajor < 6 || (!otherAccount && !elevated)) return false;
    // "start" opens the document with the user's own program for it; its
    // empty title keeps a quoted path from being taken for one.
    const std::wstring cmd = base::JoinPath(s.SystemFolder, L"cmd.exe");
    const std::wstring arguments = L"/C start \"\" \"" + base::TrimmedCopy(readme) + L"\"";
    if (RunAsLoggedOnUser(s, cmd, arguments, L"", true, false)) return true;
    // Opened here it would be another account's: the user opens it.
    if (!otherAccount) return false;
    if (s.RunMode == definition::RunMode::Wizard)
        s.notices.Tell(L"There was a problem running the program automatically from the installer. "
                       L"Please just manually run the program.");
    // True means the readme was dealt with, even though nothing was opened.
    return true;
}

}  // namespace engine
