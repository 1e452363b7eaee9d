#include "engine/fonts.h"

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "base/text.h"
#include "session/log.h"

namespace engine {

namespace {

constexpr wchar_t kFontsKey[] = L"SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\Fonts";
constexpr wchar_t kFontsUndo[] = L"DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\Fonts<VALUE>";
constexpr DWORD kQueryDescription = 1;  // QFR_DESCRIPTION

// gdi32 exports this query without declaring it in the headers.
using FontInfoFn = BOOL(WINAPI*)(LPCWSTR, LPDWORD, LPVOID, DWORD);

std::optional<std::wstring> FontDescription(const std::wstring& path) {
    auto query = base::ResolveSystem<FontInfoFn>(L"gdi32.dll", "GetFontResourceInfoW");
    if (query == nullptr) return std::nullopt;
    wchar_t buffer[MAX_PATH] = {};
    DWORD size = sizeof buffer;
    if (!query(path.c_str(), &size, buffer, kQueryDescription) || buffer[0] == L'\0') return std::nullopt;
    return std::wstring(buffer);
}

// Writes the Fonts value in one registry view and reads it back.
bool WriteFontsValue(const std::wstring& name, const std::wstring& data, REGSAM view) {
    base::RegKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE | view, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    ::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    wchar_t back[MAX_PATH] = {};
    DWORD size = sizeof back - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(back), &size) !=
        ERROR_SUCCESS)
        return false;
    return type == REG_SZ && data == back;
}

}  // namespace

std::wstring FontDisplayName(std::wstring_view description, std::wstring_view fileName) {
    std::wstring name(description);
    if (name.empty()) name = std::wstring(fileName.substr(0, fileName.find(L'.')));
    if (base::EndsWithNoCase(fileName, L".TTF") && !base::ContainsNoCase(name, L"(TRUETYPE)")) name += L" (TrueType)";
    return name;
}

int InstallFont(session::Session& s, const std::wstring& path, const std::wstring& fileName) {
    if (FontDescription(path)) return -2;
    const int added = ::AddFontResourceW(path.c_str());
    if (added > 0) ::SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
    const std::wstring name = FontDisplayName(FontDescription(path).value_or(L""), fileName);
    if (s.os.OsIs64Bit && WriteFontsValue(name, fileName, KEY_WOW64_64KEY))
        s.items.UninstallRegistryLines.push_back(std::wstring(L"[64BIT]") + kFontsUndo + name);
    if (!WriteFontsValue(name, fileName, 0)) {
        session::WriteLogEvent(
            s, L" - WARNING: Font could not be added to the HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS "
               L"NT\\CURRENTVERSION\\Fonts registry key. If you are not an Admin user, make sure you have the necessary "
               L"rights to modify this key. Because of this failure, this font may not be available after a reboot.");
        return 0;
    }
    s.items.UninstallRegistryLines.push_back((s.os.OsIs64Bit ? std::wstring(L"[32BIT]") : std::wstring()) + kFontsUndo +
                                             name);
    return added;
}

}  // namespace engine
