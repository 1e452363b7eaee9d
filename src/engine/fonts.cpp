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

bool OpenFontsKey(base::RegKey& key, REGSAM access, REGSAM view) {
    return ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0, access | view, nullptr, key.put(),
                             nullptr) == ERROR_SUCCESS;
}

std::optional<std::wstring> ReadString(HKEY key, const std::wstring& name) {
    wchar_t data[MAX_PATH] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    return std::wstring(data);
}

void SetString(HKEY key, const std::wstring& name, const std::wstring& data) {
    ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

// Writes the Fonts value in one registry view and reads it back; what the
// view held before is kept for the rollback.
bool WriteFontsValue(const std::wstring& name, const std::wstring& data, REGSAM view,
                     std::optional<std::wstring>& previous) {
    base::RegKey key;
    if (!OpenFontsKey(key, KEY_SET_VALUE | KEY_QUERY_VALUE, view)) return false;
    previous = ReadString(key.get(), name);
    SetString(key.get(), name, data);
    return ReadString(key.get(), name) == data;
}

// Puts one view's Fonts value back as it was before this run.
void RestoreFontsValue(const std::wstring& name, REGSAM view, const std::optional<std::wstring>& previous) {
    base::RegKey key;
    if (!OpenFontsKey(key, KEY_SET_VALUE, view)) return;
    if (previous) SetString(key.get(), name, *previous);
    else ::RegDeleteValueW(key.get(), name.c_str());
}

void AnnounceFontChange() {
    ::SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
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
    // Recorded before the change: a rollback takes out whatever of it happened.
    session::InstalledFontRecord& record = s.InstalledFonts.emplace_back();
    record.path = path;
    const int added = ::AddFontResourceW(path.c_str());
    record.resourceAdded = added > 0;
    if (record.resourceAdded) AnnounceFontChange();
    const std::wstring name = FontDisplayName(FontDescription(path).value_or(L""), fileName);
    record.valueName = name;
    if (s.os.OsIs64Bit) {
        record.wrote64 = true;
        if (WriteFontsValue(name, fileName, KEY_WOW64_64KEY, record.previous64))
            s.items.UninstallRegistryLines.push_back(std::wstring(L"[64BIT]") + kFontsUndo + name);
    }
    record.wroteDefault = true;
    if (!WriteFontsValue(name, fileName, 0, record.previousDefault)) {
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

void RemoveInstalledFonts(session::Session& s) {
    bool removed = false;
    for (auto font = s.InstalledFonts.rbegin(); font != s.InstalledFonts.rend(); ++font) {
        // Windows keeps an added font's file open: it is released here,
        // before the rollback deletes the file.
        if (font->resourceAdded) removed = ::RemoveFontResourceW(font->path.c_str()) != 0 || removed;
        if (font->valueName.empty()) continue;
        if (font->wroteDefault) RestoreFontsValue(font->valueName, 0, font->previousDefault);
        if (font->wrote64) RestoreFontsValue(font->valueName, KEY_WOW64_64KEY, font->previous64);
    }
    if (removed) AnnounceFontChange();
    s.InstalledFonts.clear();
}

}  // namespace engine
