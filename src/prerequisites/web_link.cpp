/*
 * Decides whether the machine is online and opens web pages in the default browser.
 * GetConnectionState asks wininet's InternetGetConnectedState, looked up at run time, and asks
 * sensapi's IsNetworkAlive only when the first answer is not connected. OpenWebPage uses that
 * state to do nothing while offline. It finds the browser by writing a throwaway .html file and
 * asking FindExecutableW which program opens it, then hands a launch request that does not wait to
 * the caller's launcher.
 */
#include "prerequisites/web_link.h"

#include <shellapi.h>

#include "base/dynamic_api.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "machine/program_launch.h"

namespace prerequisites {

namespace {

// wininet.h and sensapi.h values; neither library is linked (both are
// looked up when needed).
constexpr DWORD kConnectionModem = 0x01, kConnectionLan = 0x02, kConnectionProxy = 0x04,
                kConnectionOffline = 0x20;
constexpr DWORD kNetworkAliveLan = 0x01, kNetworkAliveWan = 0x02, kNetworkAliveAol = 0x04;

}  // namespace

ConnectionState GetConnectionState() {
    ConnectionState state;
    using ConnectedStateFn = BOOL(WINAPI*)(DWORD*, DWORD);
    DWORD flags = 0;
    if (auto connectedState = base::ResolveSystem<ConnectedStateFn>(L"wininet.dll", "InternetGetConnectedState"))
        state.connected = connectedState(&flags, 0) != FALSE;
    // Offline is tested first, so it wins when set together with other bits; when wininet cannot
    // be found, flags stays 0 and the type stays empty.
    if (flags & kConnectionOffline) state.type = L"Offline";
    else if (flags & kConnectionLan) state.type = L"LAN";
    else if (flags & kConnectionModem) state.type = L"Modem";
    else if (flags & kConnectionProxy) state.type = L"Proxy";
    // The sensapi check runs only when wininet did not report a connection, so a wininet answer of
    // connected is final.
    if (state.connected) return state;
    using NetworkAliveFn = BOOL(WINAPI*)(DWORD*);
    DWORD alive = 0;
    auto networkAlive = base::ResolveSystem<NetworkAliveFn>(L"sensapi.dll", "IsNetworkAlive");
    if (networkAlive != nullptr && networkAlive(&alive) && alive != 0) {
        state.connected = true;
        // The LAN bit wins, and WAN or AOL is reported as "Modem"; any other nonzero answer keeps
        // the type wininet gave, which may be empty.
        state.type = (alive & kNetworkAliveLan) ? L"LAN" : (alive & (kNetworkAliveWan | kNetworkAliveAol)) ? L"Modem" : state.type;
    }
    return state;
}

void OpenWebPage(machine::ProgramLauncher& launcher, const std::wstring& address, const std::wstring& folder,
                 bool onlyWhenOnline) {
    if (onlyWhenOnline && !GetConnectionState().connected) return;
    // The program Windows opens .html files with is the default browser.
    const std::wstring probe = base::JoinPath(folder, L"kvxiurpa.html");
    std::wstring browser;
    {
        // The handle closes at the end of this block, so the probe file is complete and unlocked
        // before FindExecutableW reads it.
        base::FileHandle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (file) ::WriteFile(file.get(), "<HTML>", 6, &written, nullptr);
    }
    wchar_t found[MAX_PATH] = L"";
    // FindExecutableW reports success with a value above 32; on any smaller value the browser
    // stays empty.
    if (reinterpret_cast<INT_PTR>(::FindExecutableW(probe.c_str(), nullptr, found)) > 32) browser = found;
    base::DeleteFileQuietly(probe);
    machine::LaunchRequest request;
    request.wait = false;
    // Without a browser, the shell opens the address itself with its own default handler.
    if (browser.empty()) {
        request.program = address;
        request.method = machine::LaunchMethod::ShellOpen;
    } else {
        request.program = browser;
        request.arguments = address;
    }
    launcher.Launch(request);
}

}  // namespace prerequisites
