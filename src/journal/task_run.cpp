/*
 * Starts a task already registered with the Task Scheduler. It connects to the service, looks up
 * the task in its folder, and starts it with Run or, when a session or extra flags are asked for,
 * with RunEx. The active console session is looked up at run time, and 0 is used when the call is
 * unavailable.
 */
#include "journal/task_run.h"

#include "base/dynamic_api.h"
#include "journal/task_service.h"

namespace journal {

bool RunScheduledTask(const TaskRequest& request) {
    ComThreadScope com;
    ComPtr<ITaskService> service;
    ComPtr<ITaskFolder> folder;
    ComPtr<IRegisteredTask> task;
    if (FAILED(ConnectTaskService(service)) ||
        FAILED(service->GetFolder(Bstr(TaskFolderPath(request.TaskFolder)), folder.put())) ||
        FAILED(folder->GetTask(Bstr(request.TaskName), task.put())))
        return false;
    long sessionId = request.SessionId;
    if (sessionId == -1) {
        using ActiveSessionFn = DWORD(WINAPI*)();
        static const auto active = base::ResolveSystem<ActiveSessionFn>(L"kernel32.dll", "WTSGetActiveConsoleSessionId");
        sessionId = active != nullptr ? static_cast<long>(active()) : 0;
    }
    VARIANT parameters = TextVariant(request.ExeParams);
    ComPtr<IRunningTask> running;
    HRESULT hr;
    // The default SessionId of -99, with no flags, takes the plain Run path.
    if (sessionId < 0 && request.ExtraFlags <= 0) {
        hr = task->Run(parameters, running.put());
    } else {
        // Naming a session adds the session-id flag to any extra flags; with no session, 0 is
        // passed as the id.
        LONG flags = request.ExtraFlags > 0 ? request.ExtraFlags : 0;
        constexpr LONG kUseSessionId = 4;  // TASK_RUN_USE_SESSION_ID
        if (sessionId >= 0) flags |= kUseSessionId;
        hr = task->RunEx(parameters, flags, sessionId < 0 ? 0 : sessionId, Bstr(request.UserAcct), running.put());
    }
    ::VariantClear(&parameters);
    return SUCCEEDED(hr);
}

}  // namespace journal
