/*
 * Drives a Restart Manager session through functions looked up by name in rstrtmgr.dll at each
 * call, so a Windows without them only makes Start answer false. The session handle and the
 * active_ flag are shared by every method: Start opens the session, Register adds files,
 * AffectedProcesses lists their users, ShutDown stops them and End closes it. After a failure in
 * registering or listing, each method does nothing or answers None or false, and the destructor
 * ends a session still open.
 */
#include "engine/restart_manager.h"

#include <restartmanager.h>

#include "base/dynamic_api.h"

namespace engine {

namespace {

using StartFn = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR[]);
using EndFn = DWORD(WINAPI*)(DWORD);
using RegisterFn = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR[], UINT, RM_UNIQUE_PROCESS[], UINT, LPCWSTR[]);
using GetListFn = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO[], LPDWORD);
using ShutdownFn = DWORD(WINAPI*)(DWORD, ULONG, RM_WRITE_STATUS_CALLBACK);

template <typename Fn>
Fn Resolve(const char* name) {
    return base::ResolveSystem<Fn>(L"rstrtmgr.dll", name);
}

}  // namespace

RestartManagerSession::~RestartManagerSession() { End(); }

bool RestartManagerSession::Start() {
    const auto start = Resolve<StartFn>("RmStartSession");
    if (start == nullptr) return false;
    // The session key the call writes here is not kept; only the handle is used afterwards.
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    active_ = start(&handle_, 0, key) == ERROR_SUCCESS;
    return active_;
}

void RestartManagerSession::Register(const std::vector<std::wstring>& files) {
    if (!active_ || files.empty()) return;
    const auto registerFiles = Resolve<RegisterFn>("RmRegisterResources");
    std::vector<LPCWSTR> names;
    names.reserve(files.size());
    for (const std::wstring& f : files) names.push_back(f.c_str());
    if (registerFiles == nullptr ||
        registerFiles(handle_, static_cast<UINT>(names.size()), names.data(), 0, nullptr, 0, nullptr) != ERROR_SUCCESS)
        End();
}

RestartManagerSession::Answer RestartManagerSession::AffectedProcesses(std::vector<AffectedProcess>& found,
                                                                       DWORD& rebootReasons) {
    found.clear();
    rebootReasons = 0;
    const auto getList = Resolve<GetListFn>("RmGetList");
    if (!active_ || getList == nullptr) {
        End();
        return Answer::None;
    }
    std::vector<RM_PROCESS_INFO> info;
    UINT needed = 0, count = 0;
    // This first call passes no buffer and only learns the count in needed; when nothing uses the
    // files it already succeeds and the list stays empty.
    DWORD result = getList(handle_, &needed, &count, nullptr, &rebootReasons);
    // The list can grow between the two calls: ask again with the new size.
    for (int attempt = 0; result == ERROR_MORE_DATA && attempt < 3; ++attempt) {
        // Example: needed 4 sizes the list to 4; if a fifth process appears meanwhile, the answer
        // is ERROR_MORE_DATA with needed 5 and the loop asks again; after three such answers
        // result is still not success and the session ends.
        info.resize(needed);
        count = needed;
        result = getList(handle_, &needed, &count, info.data(), &rebootReasons);
    }
    if (result != ERROR_SUCCESS) {
        End();
        return Answer::None;
    }
    // Both bounds keep the copy inside the entries that were filled.
    for (UINT i = 0; i < count && i < info.size(); ++i)
        found.push_back({info[i].strAppName, info[i].Process.dwProcessId});
    if (found.empty()) return Answer::None;
    return rebootReasons != 0 ? Answer::FoundNeedsReboot : Answer::Found;
}

bool RestartManagerSession::ShutDown() {
    const auto shutdown = Resolve<ShutdownFn>("RmShutdown");
    if (!active_ || shutdown == nullptr) return false;
    return shutdown(handle_, RmForceShutdown, nullptr) == ERROR_SUCCESS;
}

void RestartManagerSession::End() {
    if (!active_) return;
    if (const auto end = Resolve<EndFn>("RmEndSession")) end(handle_);
    active_ = false;
}

std::wstring RebootReasonsText(DWORD reasons) {
    struct Reason {
        DWORD bit;
        const wchar_t* text;
    };
    static constexpr Reason kReasons[] = {
        {1, L"Permission Denied/Insufficient user rights."},
        {2, L"One or more processes are running in another session."},
        {4, L"One or more processes are critical processes and cannot be stopped."},
        {8, L"One or more services are critical services and cannot be stopped."},
        {16, L"The current process (self) must be shutdown."},
    };
    std::wstring text;
    // Example: reasons 5 gives the permission text and then the critical-process text, in table
    // order; bits outside the table add nothing, and 0 gives an empty string.
    for (const Reason& r : kReasons)
        if (reasons & r.bit) text += std::wstring(r.text) + L"\r\n";
    return text;
}

}  // namespace engine
