// A Restart Manager session: Windows itself finds the processes and
// services that use a set of files, and can shut them down.  Windows XP
// has none (the calls are resolved at run time); every error ends the
// session, and the caller goes on with the process-list method alone.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace engine {

struct AffectedProcess {
    std::wstring name;
    DWORD id = 0;
};

class RestartManagerSession {
public:
    RestartManagerSession() = default;
    ~RestartManagerSession();
    RestartManagerSession(const RestartManagerSession&) = delete;
    RestartManagerSession& operator=(const RestartManagerSession&) = delete;

    // Starts a session; false (and inactive) when Windows has none.
    bool Start();
    bool Active() const { return active_; }
    // Registers the files; a refusal ends the session.
    void Register(const std::vector<std::wstring>& files);

    enum class Answer { None, Found, FoundNeedsReboot };
    // The processes using the registered files.  The reboot reasons are
    // Restart Manager's bits (permission, other session, critical process,
    // critical service, this process).  A failure ends the session and
    // answers None.
    Answer AffectedProcesses(std::vector<AffectedProcess>& found, DWORD& rebootReasons);
    // Shuts the processes down, politely first and then by force; true for
    // complete success.
    bool ShutDown();
    void End();

private:
    DWORD handle_ = 0;
    bool active_ = false;
};

// The reboot-reason bits as the log writes them, each text followed by CR LF.
std::wstring RebootReasonsText(DWORD reasons);

}  // namespace engine
