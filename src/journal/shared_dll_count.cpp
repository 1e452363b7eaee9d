/*
 * Keeps the SharedDLLs reference count of one library path in the 64-bit or 32-bit registry view.
 * CountSharedDll reads the old value, asks NextSharedDllCount for the new count, and then writes
 * that count or deletes the value.
 */
#include "journal/shared_dll_count.h"

#include <windows.h>

#include "base/handles.h"

namespace journal {

namespace {

constexpr wchar_t kSharedDllsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

}  // namespace

// Examples: counting up with no value for a file that was already there gives 0 + 2 = 2, and
// counting up from 3 gives 4. Counting down from 2 gives 1, while counting down from 1, 0 or a
// negative count gives -1.
long NextSharedDllCount(long oldCount, bool valueExisted, int mode, bool fileExisted) {
    if (mode == 0) return oldCount + ((!valueExisted && fileExisted) ? 2 : 1);
    // Any mode other than 0 counts down; CountSharedDll admits only 0 and -1.
    const long next = oldCount <= 0 ? 0 : oldCount - 1;
    return next <= 0 ? -1 : next;
}

CountResult CountSharedDll(const std::wstring& path, bool is64, int mode, bool fileExisted, long* countLeft) {
    // countLeft stays 0 unless the result is Written.
    if (countLeft) *countLeft = 0;
    if (mode != 0 && mode != -1) return CountResult::Failed;
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | (is64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
    base::RegKey key;
    const LONG opened =
        mode == 0 ? ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr, 0, access, nullptr, key.put(), nullptr)
                  : ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, access, key.put());
    // A missing key when counting down means there is no count, which is reported as Removed.
    if (opened == ERROR_FILE_NOT_FOUND && mode == -1) return CountResult::Removed;
    if (opened != ERROR_SUCCESS) return CountResult::Failed;
    DWORD value = 0, type = 0, size = sizeof value;
    const bool valueExisted = ::RegQueryValueExW(key.get(), path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                                 &size) == ERROR_SUCCESS;
    // A value that is not REG_DWORD is counted from 0.
    const long oldCount = valueExisted && type == REG_DWORD ? static_cast<long>(value) : 0;
    const long next = NextSharedDllCount(oldCount, valueExisted, mode, fileExisted);
    if (next < 0) {
        if (valueExisted) ::RegDeleteValueW(key.get(), path.c_str());
        return CountResult::Removed;
    }
    const DWORD data = static_cast<DWORD>(next);
    if (::RegSetValueExW(key.get(), path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) !=
        ERROR_SUCCESS)
        return CountResult::Failed;
    if (countLeft) *countLeft = next;
    return CountResult::Written;
}

}  // namespace journal
