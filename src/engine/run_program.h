// The general launcher: every program the setup starts goes through
// RunProgram (run-program items, the old version's uninstaller, installers
// of missing components, the program the finish page opens).
#pragma once

#include <optional>
#include <string>

#include "session/session.h"

namespace engine {

enum class LaunchMethod {
    ShellWithHandle = 1,  // ShellExecuteEx, verb "runas" or "open"; a process handle to wait on
    ShellOpen = 2,        // ShellExecute, verb "Open"; no handle, never waited for
    Direct = 3,           // CreateProcess with the quoted program and its arguments
    Polled = 4,           // started directly, its end polled every 0.25 s
};

inline constexpr int kShowAutomatic = 999;  // hidden for a console program, else normal

struct LaunchRequest {
    std::wstring program;
    std::wstring arguments;
    std::wstring folder;        // working folder; the program's own when empty
    bool wait = true;
    int show = kShowAutomatic;  // an SW_ value
    bool elevate = false;       // verb "runas"
    LaunchMethod method = LaunchMethod::ShellWithHandle;
    int timeoutSeconds = 0;     // 0: none
    std::wstring watchFile;     // while it exists the time-out does not end the wait
    std::wstring watchText;     // ... unless this text appears in its first 30 lines
    bool killOnTimeout = false;
    bool bringToFront = false;  // the started window comes to the front after 3 seconds
};

struct LaunchResult {
    bool started = false;
    DWORD exitCode = 0;
    bool timedOut = false;
    bool watchTextFound = false;
};

// Starts the program; success means it started (and, when waited for, ended
// by itself).  Exit code 3010 marks the session as needing a restart.
LaunchResult RunProgram(session::Session& s, const LaunchRequest& request);

// A program whose path names an ".EXE", ".COM", ".BAT" or ".PIF".
bool IsExecutable(const std::wstring& path);
// A console program (or MS-DOS program or batch file): started hidden.
bool IsConsoleProgram(const std::wstring& program);

// Starts a program and waits for it to end while keeping the program's
// windows responsive.  Returns its exit code, or nothing when it could not
// be started.
std::optional<DWORD> RunAndWait(session::Session& s, const std::wstring& program,
                                const std::wstring& arguments);

// Lets go of the token kept for starting programs as the logged-on user.
void ReleaseMediumIntegrityLauncher(session::Session& s);

}  // namespace engine
