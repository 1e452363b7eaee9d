#include "engine/conflicts.h"

#include <tlhelp32.h>

#include <vector>

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "base/text.h"
#include "session/log.h"

namespace engine {

namespace {

struct RunningProcess {
    std::wstring path;
    DWORD id;
};

// The full image path where Windows tells it (Vista and later, or psapi on
// XP), else the bare executable name.
std::wstring ImagePath(DWORD id, const wchar_t* exeName) {
    using QueryFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
    using ModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
    static const auto query = base::ResolveSystem<QueryFn>(L"kernel32.dll", "QueryFullProcessImageNameW");
    static const auto moduleName = base::ResolveSystem<ModuleNameFn>(L"psapi.dll", "GetModuleFileNameExW");
    constexpr DWORD kQueryLimitedInformation = 0x1000;
    base::KernelHandle process(::OpenProcess(query ? kQueryLimitedInformation
                                                   : PROCESS_QUERY_INFORMATION | PROCESS_VM_READ,
                                             FALSE, id));
    wchar_t buffer[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    if (process && query && query(process.get(), 0, buffer, &size)) return std::wstring(buffer, size);
    if (process && moduleName) {
        DWORD n = moduleName(process.get(), nullptr, buffer, MAX_PATH * 2);
        if (n > 0) return std::wstring(buffer, n);
    }
    return exeName;
}

std::vector<RunningProcess> RunningProcesses() {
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

}  // namespace

void ResolveConflictingProcesses(session::Session& s) {
    session::WriteLogEvent(s, L" - Get the running processes");
    session::WriteLogEvent(s, L" - ProcessCloseMode is " + std::to_wstring(s.ProcessCloseMode));
    const std::vector<RunningProcess> processes = RunningProcesses();
    if (!processes.empty()) {
        session::WriteLogEvent(s, L" - **BEGIN LISTING RUNNING PROCESSES**");
        for (const auto& p : processes)
            session::WriteLogEvent(s, L" - " + p.path + L"    ProcID:" + std::to_wstring(p.id));
        session::WriteLogEvent(s, L" - **END LISTING RUNNING PROCESSES**");
        session::WriteLog(s, L"");
    }
    session::WriteLogEvent(s, L" - Check to see if any files specified in the target install paths are running");
    s.InterferingProcessList.clear();
    for (const auto& item : s.items.InstallFiles) {
        if (item.TargetPath.empty() || item.TargetPath.find(L'*') != std::wstring::npos) continue;
        for (const auto& p : processes) {
            if (!base::EqualsNoCase(p.path, item.TargetPath)) continue;
            session::WriteLogEvent(s, L" - Interferring Process: " + item.TargetPath);
            s.InterferingProcessList += item.TargetPath + L"\r\n";
        }
    }
    if (s.InterferingProcessList.empty())
        session::WriteLogEvent(s, L" - No problematic currently running processes found.");
    session::WriteLog(s, L"");
}

}  // namespace engine
