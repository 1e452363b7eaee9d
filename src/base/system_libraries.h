// The calls of system DLLs that are not among Windows' Known DLLs (the
// version, multimedia and common-controls libraries).  A program that
// imports such a DLL by name gets whatever DLL of that name lies beside it
// (a Downloads folder), loaded before its first line runs; so these are
// never linked, but loaded on first use from the system folder by full path.
// Each returns what the Windows call returns when the DLL or the function is
// missing: 0, FALSE or an error.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <mmsystem.h>

namespace base {

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
MCIERROR mciSendStringW(LPCWSTR command, LPWSTR returnText, UINT returnLength, HWND callback);

// Loads the common controls of the program's manifest (version 6 from the
// system's side-by-side store) and registers the classes.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes);

}  // namespace base
