// Starting a program: what is asked (the program, its arguments and folder,
// whether to wait, how it is started) and what came of it.  The launcher
// itself belongs to the run (it keeps the run's windows answering while it
// waits and notes a restart that a program asks for); code below the engine
// that starts programs, such as the requirement checks, is handed one.
#pragma once

#include <windows.h>

#include <string>

namespace machine {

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

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts the program; success means it started (and, when waited for,
    // ended by itself).
    virtual LaunchResult Launch(const LaunchRequest& request) = 0;
};

}  // namespace machine
