// The interface and class ids of Task Scheduler are defined here, once
// for the program: nothing is linked from Windows for them.
#include <windows.h>
#include <initguid.h>

#include "journal/task_service.h"

#include <vector>

#include "base/text.h"

namespace journal {

namespace {

VARIANT Empty() {
    VARIANT v;
    ::VariantInit(&v);
    return v;
}

// Lets pending window messages run, so that a window of this thread stays
// responsive while a task is being stopped.
void PumpMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

HRESULT GetFolder(ITaskService* service, const std::wstring& path, ComPtr<ITaskFolder>& folder) {
    return service->GetFolder(Bstr(path), folder.put());
}

long CountTasks(ITaskFolder* folder, LONG flags) {
    ComPtr<IRegisteredTaskCollection> tasks;
    LONG count = 0;
    if (FAILED(folder->GetTasks(flags, tasks.put())) || FAILED(tasks->get_Count(&count))) return -1;
    return count;
}

void StopTask(ITaskFolder* folder, const std::wstring& name) {
    ComPtr<IRegisteredTask> task;
    // A task that is not running, or a service that cannot stop tasks,
    // is no reason to keep it: the deletion goes on either way.
    if (SUCCEEDED(folder->GetTask(Bstr(name), task.put()))) task->Stop(0);
    PumpMessages();
}

// The folder and its parents, when the folder holds no task any more.
// A folder whose tasks cannot be counted (Wine's service cannot list them)
// is tried all the same: the service refuses to remove one that is not
// empty.
void RemoveEmptyFolderChain(ITaskService* service, const std::wstring& path, bool thisFolderOnly = false) {
    ComPtr<ITaskFolder> folder, root;
    if (FAILED(GetFolder(service, path, folder)) || CountTasks(folder.get(), 0) > 0) return;
    folder.reset();
    if (SUCCEEDED(GetFolder(service, L"\\", root))) RemoveTaskFolderChain(root.get(), path, thisFolderOnly);
}

// Every task of the folder (hidden ones included), then the folder when
// it is left empty.
bool DeleteFolderTasks(const std::wstring& folder, bool noStop, bool thisFolderOnly) {
    if (folder.empty() || folder == L"\\") return false;
    ComPtr<ITaskService> service;
    ComPtr<ITaskFolder> f;
    if (FAILED(ConnectTaskService(service)) || FAILED(GetFolder(service.get(), folder, f))) return false;
    ComPtr<IRegisteredTaskCollection> tasks;
    LONG count = 0;
    if (FAILED(f->GetTasks(TASK_ENUM_HIDDEN, tasks.put())) || FAILED(tasks->get_Count(&count))) return false;
    std::vector<std::wstring> names;
    for (LONG i = 1; i <= count; ++i) {
        VARIANT index = Empty();
        index.vt = VT_I4;
        index.lVal = i;
        ComPtr<IRegisteredTask> task;
        BSTR name = nullptr;
        if (FAILED(tasks->get_Item(index, task.put())) || FAILED(task->get_Name(&name))) return false;
        names.emplace_back(name, ::SysStringLen(name));
        ::SysFreeString(name);
    }
    for (const std::wstring& name : names) {
        if (!noStop) StopTask(f.get(), name);
        if (FAILED(f->DeleteTask(Bstr(name), 0))) return false;
    }
    f.reset();
    RemoveEmptyFolderChain(service.get(), folder, thisFolderOnly);
    return true;
}

std::vector<std::wstring> SubfolderPaths(ITaskService* service, const std::wstring& folder, bool& ok) {
    std::vector<std::wstring> paths;
    ComPtr<ITaskFolder> f;
    ComPtr<ITaskFolderCollection> subfolders;
    LONG count = 0;
    if (FAILED(GetFolder(service, folder, f)) || FAILED(f->GetFolders(0, subfolders.put())) ||
        FAILED(subfolders->get_Count(&count))) {
        ok = false;
        return paths;
    }
    for (LONG i = 1; i <= count; ++i) {
        VARIANT index = Empty();
        index.vt = VT_I4;
        index.lVal = i;
        ComPtr<ITaskFolder> sub;
        BSTR path = nullptr;
        if (FAILED(subfolders->get_Item(index, sub.put())) || FAILED(sub->get_Path(&path))) {
            ok = false;
            return paths;
        }
        paths.emplace_back(path, ::SysStringLen(path));
        ::SysFreeString(path);
    }
    return paths;
}

// The folder, its subfolders and theirs (two levels down, no deeper).
bool DeleteFolderRecursively(const std::wstring& folder, bool noStop) {
    if (folder.empty() || folder == L"\\") return false;
    ComPtr<ITaskService> service;
    if (FAILED(ConnectTaskService(service))) return false;
    bool ok = true;
    bool any = false;
    for (const std::wstring& sub : SubfolderPaths(service.get(), folder, ok)) {
        for (const std::wstring& subsub : SubfolderPaths(service.get(), sub, ok))
            any = DeleteFolderTasks(subsub, noStop, true) || any;
        any = DeleteFolderTasks(sub, noStop, true) || any;
    }
    if (!ok) return false;
    return DeleteFolderTasks(folder, noStop, false) || any;
}

}  // namespace

HRESULT ConnectTaskService(ComPtr<ITaskService>& service) {
    HRESULT hr = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                    reinterpret_cast<void**>(service.put()));
    if (FAILED(hr)) return hr;
    const VARIANT none = Empty();
    return service->Connect(none, none, none, none);
}

bool IsTaskSchedulerAvailable() {
    ComThreadScope com;
    ComPtr<ITaskService> service;
    return SUCCEEDED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                        reinterpret_cast<void**>(service.put())));
}

std::wstring TaskFolderPath(const std::wstring& folder) {
    const std::wstring trimmed = base::TrimmedCopy(folder);
    return trimmed.empty() ? L"\\" : trimmed;
}

void RemoveTaskFolderChain(ITaskFolder* root, const std::wstring& folder, bool thisFolderOnly) {
    std::wstring path = folder;
    while (path.size() > 1 && path.back() == L'\\') path.pop_back();
    while (!path.empty() && path != L"\\") {
        if (FAILED(root->DeleteFolder(Bstr(path), 0)) || thisFolderOnly) return;
        const std::size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos || slash == 0) return;
        path.resize(slash);
    }
}

bool DeleteScheduledTask(const std::wstring& name, const std::wstring& folder, bool noStop) {
    ComThreadScope com;
    const std::wstring path = TaskFolderPath(folder);
    if (base::ContainsNoCase(path, L"MICROSOFT")) return false;
    const std::wstring trimmedName = base::TrimmedCopy(name);
    if (base::EqualsNoCase(trimmedName, L"*.*<RECURSIVE>")) return DeleteFolderRecursively(path, noStop);
    if (trimmedName == L"*.*") return DeleteFolderTasks(path, noStop, false);
    ComPtr<ITaskService> service;
    if (FAILED(ConnectTaskService(service))) return false;
    {
        ComPtr<ITaskFolder> f;
        if (FAILED(GetFolder(service.get(), path, f))) return false;
        if (!noStop) StopTask(f.get(), name);
        if (FAILED(f->DeleteTask(Bstr(name), 0))) return false;
    }
    // The task is gone: a parent folder that still holds other tasks or
    // folders stays, and the deletion counts as done all the same.
    if (path != L"\\") RemoveEmptyFolderChain(service.get(), path);
    return true;
}

}  // namespace journal
