/*
 * Registers and unregisters COM libraries in two ways. 32-bit entry points are called inside this
 * process, and 64-bit ones go through regsvr32 from the system folder. CallEntryPoint loads the
 * library, runs the named export on its own thread, and waits at most kRegistrationTimeLimitMs. A
 * failed HRESULT counts as failure.
 */
#include "engine/server_registration.h"

#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "engine/run_program.h"

namespace engine {

namespace {

using EntryPoint = HRESULT(STDAPICALLTYPE*)();

DWORD WINAPI RunEntryPoint(LPVOID entry) {
    const HRESULT result = reinterpret_cast<EntryPoint>(entry)();
    return static_cast<DWORD>(result);
}

bool CallEntryPoint(const std::wstring& path, const char* name) {
    if (!base::FileExistsPlain(path)) return false;
    // The altered search path lets the library's own folder be searched for its dependencies.
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) return false;
    FARPROC entry = ::GetProcAddress(module, name);
    if (entry == nullptr) {
        ::FreeLibrary(module);
        return false;
    }
    // The export runs on a separate thread so a hung entry point cannot hold the caller past the
    // time limit. Its HRESULT comes back as the thread's exit code.
    base::KernelHandle thread(::CreateThread(nullptr, 0, RunEntryPoint,
                                             reinterpret_cast<LPVOID>(reinterpret_cast<void*>(entry)), 0, nullptr));
    if (!thread) {
        ::FreeLibrary(module);
        return false;
    }
    if (::WaitForSingleObject(thread.get(), kRegistrationTimeLimitMs) != WAIT_OBJECT_0) {
        // Still running: the library must stay loaded under it.
        return false;
    }
    DWORD result = 0;
    // ended is false when the thread's exit code cannot be read, and that counts as failure.
    const bool ended = ::GetExitCodeThread(thread.get(), &result) != 0;
    ::FreeLibrary(module);
    // An entry point that reports failure has not registered anything.
    return ended && !FAILED(static_cast<HRESULT>(result));
}

bool RunRegsvr32(RunState& s, const std::wstring& path, bool unregister) {
    const std::wstring program = base::JoinPath(s.SystemFolder, L"regsvr32.exe");
    if (!base::FileExistsPlain(program)) return false;
    machine::LaunchRequest request;
    request.program = program;
    // /s keeps regsvr32 silent, and /u makes it unregister the library.
    request.arguments = std::wstring(unregister ? L"/u /s \"" : L"/s \"") + path + L"\"";
    request.method = machine::LaunchMethod::Direct;
    request.show = SW_HIDE;
    const machine::LaunchResult result = RunProgram(s, request);
    return result.started && result.exitCode == 0;
}

}  // namespace

bool RegisterServer32(const std::wstring& path) { return CallEntryPoint(path, "DllRegisterServer"); }
bool UnregisterServer32(const std::wstring& path) { return CallEntryPoint(path, "DllUnregisterServer"); }
bool RegisterServer64(RunState& s, const std::wstring& path) { return RunRegsvr32(s, path, false); }
bool UnregisterServer64(RunState& s, const std::wstring& path) { return RunRegsvr32(s, path, true); }

}  // namespace engine
