#include "engine/fonts.h"

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "base/text.h"
#include "journal/stored_forms.h"

namespace engine {

namespace {

constexpr wchar_t kFontsKey[] = L"SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\Fonts";
constexpr wchar_t kFontsKeyPath[] = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\Fonts";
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

std::optional<std::wstring> ReadFontsValue(const std::wstring& name, int viewWidth) {
    base::RegKey key;
    if (!OpenFontsKey(key, KEY_QUERY_VALUE, viewWidth == 64 ? KEY_WOW64_64KEY : 0)) return std::nullopt;
    return ReadString(key.get(), name);
}

// Records how to give the Fonts value back as it was in one registry view.
// Both views are read before either is written: on Windows the Fonts key is
// shared between them, so the second view would otherwise "remember" the
// value this run has just written.
void RecordFontsValue(RunState& s, const std::wstring& name, const std::optional<std::wstring>& previous,
                      int viewWidth) {
    s.journal.Record({journal::ChangeKind::RegistryUndo, {},
                      previous ? journal::UndoSetValue(viewWidth, kFontsKeyPath, name, *previous, false)
                               : journal::UndoDeleteValue(viewWidth, kFontsKeyPath, name)});
}

// Writes the Fonts value in one registry view (64 or 32) and reads it back.
bool WriteFontsValue(const std::wstring& name, const std::wstring& data, int viewWidth) {
    base::RegKey key;
    if (!OpenFontsKey(key, KEY_SET_VALUE | KEY_QUERY_VALUE, viewWidth == 64 ? KEY_WOW64_64KEY : 0)) return false;
    SetString(key.get(), name, data);
    return ReadString(key.get(), name) == data;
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

int InstallFont(RunState& s, const std::wstring& path, const std::wstring& fileName) {
    if (FontDescription(path)) return -2;
    // Taking the file back out of the font table is part of removing the
    // file (the journal's undo of an installed file in the Fonts folder).
    // The Fonts values are read before the font is added: Wine writes the
    // value itself when a font in the Fonts folder is added.
    const std::wstring name = FontDisplayName(FontDescription(path).value_or(L""), fileName);
    const std::optional<std::wstring> previous64 =
        s.os.OsIs64Bit ? ReadFontsValue(name, 64) : std::optional<std::wstring>();
    const std::optional<std::wstring> previous32 = ReadFontsValue(name, 32);
    if (s.os.OsIs64Bit) RecordFontsValue(s, name, previous64, 64);
    RecordFontsValue(s, name, previous32, 32);
    const int added = ::AddFontResourceW(path.c_str());
    if (added > 0) AnnounceFontChange();
    if (s.os.OsIs64Bit) WriteFontsValue(name, fileName, 64);
    if (!WriteFontsValue(name, fileName, 32)) {
        s.log.WriteEvent(L" - WARNING: Font could not be added to the HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS "
               L"NT\\CURRENTVERSION\\Fonts registry key. If you are not an Admin user, make sure you have the necessary "
               L"rights to modify this key. Because of this failure, this font may not be available after a reboot.");
        return 0;
    }
    return added;
}

}  // namespace engine
