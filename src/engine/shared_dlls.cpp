#include "engine/shared_dlls.h"

#include "base/handles.h"
#include "base/text.h"

namespace engine {

namespace {

constexpr wchar_t kSharedDllsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

}  // namespace

long NextSharedDllCount(long oldCount, bool valueExisted, int mode, bool fileExisted) {
    if (mode == 0) return oldCount + ((!valueExisted && fileExisted) ? 2 : 1);
    const long next = oldCount <= 0 ? 0 : oldCount - 1;
    return next <= 0 ? -1 : next;
}

int UpdateSharedDllCount(session::Session&, const std::wstring& path, int bitness, int mode, bool existed) {
    if (mode != 0 && mode != -1) return 0;
    const REGSAM view = bitness == 64 ? KEY_WOW64_64KEY : 0;
    base::RegKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | view,
                          nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    const bool valueExisted =
        ::RegQueryValueExW(key.get(), path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
        ERROR_SUCCESS;
    const long oldCount = valueExisted && type == REG_DWORD ? static_cast<long>(value) : 0;
    const long next = NextSharedDllCount(oldCount, valueExisted, mode, existed);
    if (next < 0) {
        if (valueExisted) ::RegDeleteValueW(key.get(), path.c_str());
        return 2;
    }
    const DWORD data = static_cast<DWORD>(next);
    return ::RegSetValueExW(key.get(), path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                            sizeof data) == ERROR_SUCCESS
               ? 1
               : 0;
}

UninstallLine ParseUninstallLine(std::wstring_view line) {
    UninstallLine result;
    std::wstring text(line);
    auto take = [&](std::wstring_view mark) {
        const std::size_t at = base::FindNoCase(text, mark);
        if (at == std::wstring::npos) return false;
        text.erase(at, mark.size());
        return true;
    };
    if (take(L"<64BIT>")) result.library = result.is64 = true;
    if (take(L"<32BIT>")) result.library = true;
    if (take(L"<YESREG>")) result.registered = true;
    take(L"<NOREG>");
    result.path = base::TrimmedCopy(text);
    return result;
}

}  // namespace engine
