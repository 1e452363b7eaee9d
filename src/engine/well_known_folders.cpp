/*
 * Fills the run's system folder fields at start-up. Each comes from the shell or an API, with a
 * fixed fallback when empty and the trailing backslash removed. FindProgramFilesFolders sets
 * Program Files and Common Files on its own. It selects the registry view before reading the
 * registry, and corrects a 64-bit install that was handed the x86 folder. LocalAppDataFolder is
 * the logged-on user's when the run works as that user, so it depends on UserToken at the time of
 * the call.
 */
#include "engine/well_known_folders.h"

#include <shlobj.h>

#include <optional>
#include <vector>

#include "base/dynamic_api.h"
#include "base/file_system.h"
#include "base/text.h"
#include "machine/shell_folders.h"
#include "engine/user_context.h"

namespace engine {

// A start-up step over the definition layer's parts.
using namespace definition;

namespace {

std::wstring FromApi(UINT (WINAPI* api)(LPWSTR, UINT)) {
    wchar_t buffer[520];
    // A result of 0 means failure, and 520 or more is the size the API needed. Both give empty.
    UINT n = api(buffer, 520);
    return n == 0 || n >= 520 ? std::wstring() : std::wstring(buffer, n);
}

std::wstring SystemWow64Folder() {
    using Fn = UINT(WINAPI*)(LPWSTR, UINT);
    // The function is resolved at run time. When it is missing the answer is empty.
    auto api = base::ResolveSystem<Fn>(L"kernel32.dll", "GetSystemWow64DirectoryW");
    return api ? FromApi(api) : std::wstring();
}

std::wstring OrFallback(const std::wstring& value, const wchar_t* fallback) {
    return base::WithoutTrailingBackslash(value.empty() ? std::wstring(fallback) : value);
}

// A registry value that was read replaces the field when it names an
// existing folder and empties it when not; an unreadable value leaves it.
void TakeRegistryFolder(RunState& s, const wchar_t* name, std::wstring& field) {
    const std::optional<std::wstring> value = engine::ReadRegistryText(
        s, HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", name);
    if (!value) return;
    field = base::FolderExists(*value) ? base::WithoutTrailingBackslash(*value) : std::wstring();
}

}  // namespace

void FillWellKnownFolders(RunState& s) {
    // Filled only on a 64-bit system; otherwise SystemFolder32 is empty.
    s.SystemFolder32 = s.os.OsIs64Bit ? base::WithoutTrailingBackslash(SystemWow64Folder()) : L"";
    s.TempFolder = OrFallback(base::TempFolder(), L"C:\\WINDOWS\\TEMP");
    std::wstring windows = machine::SpecialFolder(CSIDL_WINDOWS);
    std::wstring system = machine::SpecialFolder(CSIDL_SYSTEM);
    // If either shell answer is empty, both come from the API, so the two folders share one
    // source.
    if (windows.empty() || system.empty()) {
        windows = FromApi(::GetWindowsDirectoryW);
        system = FromApi(::GetSystemDirectoryW);
    }
    s.WindowsFolder = OrFallback(windows, L"C:\\WINDOWS");
    s.SystemFolder = OrFallback(system, L"C:\\WINDOWS\\SYSTEM");
    s.FontsFolder = OrFallback(machine::SpecialFolder(CSIDL_FONTS), L"C:\\WINDOWS\\Fonts");
    s.CommonAppDataFolder =
        OrFallback(machine::SpecialFolder(CSIDL_COMMON_APPDATA),
                   s.os.OsMajor < 6 ? L"C:\\Documents and Settings\\All Users\\Application Data"
                                    : L"C:\\ProgramData");
    s.LocalAppDataFolder = engine::LoggedOnUserSpecialFolder(s, CSIDL_LOCAL_APPDATA);
}

void FindProgramFilesFolders(RunState& s) {
    s.ProgramFilesFolder = machine::SpecialFolder(CSIDL_PROGRAM_FILES);
    s.CommonFilesFolder = machine::SpecialFolder(CSIDL_PROGRAM_FILES_COMMON);
    // The 64-bit registry view is selected only for a 64-bit install on a 64-bit system. This
    // happens before TakeRegistryFolder reads that view.
    engine::SelectRegistryAccess(s, s.InstallAs64Bit && s.os.OsIs64Bit);
    // A "86" in the path marks the x86 folder, as in "C:\Program Files (x86)".
    if (s.InstallAs64Bit && s.ProgramFilesFolder.find(L"86") != std::wstring::npos) {
        const std::wstring remembered = s.ProgramFilesFolder;
        TakeRegistryFolder(s, L"ProgramFilesDir", s.ProgramFilesFolder);
        TakeRegistryFolder(s, L"CommonFilesDir", s.CommonFilesFolder);
        // The registry did not help, so the native folder is derived from the remembered path.
        // "C:\Program Files (x86)" is cut at "(X86)" and trimmed to "C:\Program Files", then used
        // only if it exists.
        if (s.ProgramFilesFolder.empty() || s.ProgramFilesFolder.find(L"86") != std::wstring::npos) {
            const std::size_t at = base::FindNoCase(remembered, L"(X86)");
            const std::wstring native =
                at == std::wstring::npos ? std::wstring() : base::TrimmedCopy(remembered.substr(0, at));
            if (!native.empty() && base::FolderExists(native)) {
                s.ProgramFilesFolder = base::WithoutTrailingBackslash(native);
                std::wstring common = s.ProgramFilesFolder + L"\\Common Files";
                // Common Files is replaced only when that folder exists. Otherwise the registry or
                // shell value stays.
                if (base::FolderExists(common)) s.CommonFilesFolder = common;
            }
        }
    } else if (!s.InstallAs64Bit && s.ProgramFilesFolder.empty()) {
        // A 32-bit install with no shell answer reads only Program Files from the registry; Common
        // Files keeps the shell's value.
        TakeRegistryFolder(s, L"ProgramFilesDir", s.ProgramFilesFolder);
    }
}

}  // namespace engine
