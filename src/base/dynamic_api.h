// Calls that the oldest supported Windows lacks are resolved at run time
// here, never linked: a missing export then means "not available" instead of
// a program that will not start.  DLLs are always loaded from the system
// folder by full path, never by bare name (the program may run elevated from
// a Downloads folder).
#pragma once

#include <windows.h>

#include <string>

namespace base {

// The full path of a DLL in the system folder (the bare name when the folder
// is unknown).
std::wstring SystemLibraryPath(const wchar_t* dllName);

// Returns the export, or nullptr when the DLL or the function is missing.
FARPROC ResolveSystemExport(const wchar_t* dllName, const char* functionName);

template <typename Fn>
Fn ResolveSystem(const wchar_t* dllName, const char* functionName) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(ResolveSystemExport(dllName, functionName)));
}

// Restricts the DLL search path to the system folder; called first thing.
void HardenDllSearch();

}  // namespace base
