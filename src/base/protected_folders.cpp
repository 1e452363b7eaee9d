/*
 * Decides whether a folder must never be taken as a program's own, by comparing its normalised
 * spelling with a list. The list is gathered from shell folder numbers, environment variables, the
 * WOW64 system folder call and the parent of the user's profile. It is built on the first call and
 * kept in a function-local static, and folders Windows does not report are simply absent from it.
 */
#include "base/protected_folders.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "base/dynamic_api.h"
#include "base/path_text.h"
#include "base/text.h"

namespace base {

namespace {

using Wow64FolderFn = UINT(WINAPI*)(LPWSTR, UINT);

std::vector<std::wstring> ProtectedFolders() {
    std::vector<std::wstring> folders;
    wchar_t path[MAX_PATH];
    for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROFILE,
                      CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_DOCUMENTS,
                      CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU,
                      CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_STARTUP, CSIDL_COMMON_STARTUP, CSIDL_FONTS,
                      CSIDL_MYMUSIC, CSIDL_MYPICTURES, CSIDL_MYVIDEO, CSIDL_FAVORITES, CSIDL_TEMPLATES}) {
        // A folder that Windows cannot give for this account is skipped rather than failing the
        // whole list.
        if (SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) folders.emplace_back(path);
    }
    // The 64-bit Program Files folders and the 32-bit system folder have no
    // folder number a 32-bit program can ask for on every Windows.
    for (const wchar_t* variable : {L"ProgramW6432", L"CommonProgramW6432", L"ProgramFiles(x86)", L"USERPROFILE",
                                    L"ALLUSERSPROFILE", L"PUBLIC", L"SystemRoot"}) {
        const DWORD n = ::GetEnvironmentVariableW(variable, path, MAX_PATH);
        // A result of MAX_PATH or more is the size the value would need, so it did not fit and is
        // left out. Zero means the variable is unset.
        if (n > 0 && n < MAX_PATH) folders.emplace_back(path, n);
    }
    // The call is looked up at run time, and when it is not found the folder is skipped.
    if (auto wow64 = ResolveSystem<Wow64FolderFn>(L"kernel32.dll", "GetSystemWow64DirectoryW")) {
        const UINT n = wow64(path, MAX_PATH);
        if (n > 0 && n < MAX_PATH) folders.emplace_back(path, n);
    }
    // The folder that holds every profile.
    if (::GetEnvironmentVariableW(L"USERPROFILE", path, MAX_PATH) > 0) {
        const std::wstring profile = NormalisePath(path);
        const std::size_t slash = profile.rfind(L'\\');
        // For C:\Users\name the parent C:\Users is added. The test slash > 2 stops a profile
        // directly under a drive root from adding that root, which the check below covers anyway.
        if (slash != std::wstring::npos && slash > 2) folders.push_back(profile.substr(0, slash));
    }
    return folders;
}

}  // namespace

bool IsProtectedFolder(const std::wstring& folder) {
    const std::wstring normal = NormalisePath(folder);
    // A drive root ("C:\"), or a share's root.
    if (normal.size() <= 3 && normal.size() >= 2 && normal[1] == L':') return true;
    // The list is built once, so later changes to the environment are not seen.
    static const std::vector<std::wstring> folders = ProtectedFolders();
    for (const std::wstring& protectedFolder : folders)
        if (EqualsNoCase(normal, NormalisePath(protectedFolder))) return true;
    return false;
}

}  // namespace base
