/*
 * Takes a snapshot of the running processes, naming each by its full image path where one can be
 * read, and writes such a list to the log. AddProcessToEnd builds a list of processes to end, with
 * at most one entry per id. EndProcesses matches that list against a fresh snapshot by id and
 * path, switches on the debug privilege, and terminates each match, waiting for it to go.
 */
#include "engine/running_processes.h"

#include <tlhelp32.h>

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "base/text.h"

namespace engine {

namespace {

// The full image path where Windows tells it (Vista and later, or psapi on
// XP), else the bare executable name.
std::wstring ImagePath(DWORD id, const wchar_t* exeName) {
    using QueryFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
    using ModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
    static const auto query = base::ResolveSystem<QueryFn>(L"kernel32.dll", "QueryFullProcessImageNameW");
    static const auto moduleName = base::ResolveSystem<ModuleNameFn>(L"psapi.dll", "GetModuleFileNameExW");
    constexpr DWORD kQueryLimitedInformation = 0x1000;
    // The limited-information right is enough for QueryFullProcessImageNameW; the psapi fallback
    // needs query and memory-read rights.
    base::KernelHandle process(::OpenProcess(query ? kQueryLimitedInformation
                                                   : PROCESS_QUERY_INFORMATION | PROCESS_VM_READ,
                                             FALSE, id));
    wchar_t buffer[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    // size goes in as the buffer's length in characters and comes back as the path's length.
    if (process && query && query(process.get(), 0, buffer, &size)) return std::wstring(buffer, size);
    if (process && moduleName) {
        DWORD n = moduleName(process.get(), nullptr, buffer, MAX_PATH * 2);
        if (n > 0) return std::wstring(buffer, n);
    }
    // A process that cannot be opened or queried keeps the snapshot's bare name.
    return exeName;
}

// Ending another account's process needs the debug privilege, which an
// administrator holds but has switched off.
void EnableDebugPrivilege() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return;
    base::KernelHandle token(raw);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Any failure here is silent, and ending processes is still tried without the privilege.
    if (!::LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) return;
    ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

}  // namespace

std::vector<RunningProcess> ListRunningProcesses() {
    std::vector<RunningProcess> list;
    base::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        list.push_back({ImagePath(entry.th32ProcessID, entry.szExeFile), entry.th32ProcessID});
    }
    return list;
}

void LogRunningProcesses(RunState& s, const std::vector<RunningProcess>& list, const wchar_t* begin,
                         const wchar_t* end) {
    // With begin "Running", the first line reads " - **Running**".
    s.log.WriteEvent(std::wstring(L" - **") + begin + L"**");
    for (const RunningProcess& p : list)
        s.log.WriteEvent(L" - " + p.path + L"    ProcID:" + std::to_wstring(p.id));
    s.log.WriteEvent(std::wstring(L" - **") + end + L"**");
    s.log.Write(L"");
}

bool AddProcessToEnd(std::vector<ProcessToEnd>& list, DWORD id, const std::wstring& name) {
    // The check is by id only, so the first name given for an id is the one kept.
    for (const ProcessToEnd& p : list)
        if (p.id == id) return false;
    list.push_back({id, name});
    return true;
}

bool EndProcesses(const std::vector<ProcessToEnd>& list) {
    const std::vector<RunningProcess> running = ListRunningProcesses();
    EnableDebugPrivilege();
    bool allEnded = true;
    for (const ProcessToEnd& wanted : list) {
        for (const RunningProcess& p : running) {
            // Both id and path must match, so the wanted name has to be the path as
            // ListRunningProcesses reports it. A listed process that is no longer running is
            // skipped and does not count as a failure.
            if (p.id != wanted.id || !base::EqualsNoCase(p.path, wanted.name)) continue;
            base::KernelHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, p.id));
            if (!process || !::TerminateProcess(process.get(), 0)) {
                allEnded = false;
                continue;
            }
            // The files it held are free only once it is gone.
            ::WaitForSingleObject(process.get(), 5000);
        }
    }
    return allEnded;
}

}  // namespace engine
