// The running system as the placeholder grammar asks it, for the fuzz
// targets.  Its answers hold placeholder syntax themselves ("<REGVAL:",
// "<%...%>", "<&H...>"), so a grammar that read its own replacements again
// would loop or grow without end, and the fuzzer would see it.
#pragma once

#include "definition/placeholder_grammar.h"

namespace fuzz {

class FuzzSystem : public definition::PlaceholderValues {
public:
    std::wstring DesignatedTempFolder() override { return L"C:\\Temp\\KVXTF1-1"; }
    definition::LocalTime Now() override { return {2026, 12, 13, 9, 5, 2}; }
    std::wstring DateText(const definition::LocalTime&) override { return L"13.12.<FUNCTION:DATESTD>"; }
    std::wstring TimeText(const definition::LocalTime&) override { return L"09:05 <TIME>"; }
    std::wstring CurrentUser() override { return L"HOST\\<CURRENTUSER>"; }
    std::wstring LoggedOnUser() override { return L"HOST\\<%USERNAME%>"; }
    std::wstring SpecialFolder(int csidl) override {
        if (csidl % 3 == 0) return {};
        return L"C:\\Special\\<&H" + std::to_wstring(csidl) + L">";
    }
    bool FolderExists(const std::wstring& folder) override { return folder.size() % 2 == 0; }
    bool CanCreateFiles(const std::wstring& folder) override { return folder.size() % 3 != 0; }
    std::optional<std::wstring> ReadRegistry(definition::RegistryRoot, const std::wstring& key,
                                             const std::wstring& valueName) override {
        if (key.empty()) return std::nullopt;
        return L"<REGVAL:" + key + L"> %" + valueName + L"%";
    }
    std::wstring Environment(const std::wstring& name) override {
        if (name.size() % 2 == 1) return {};
        return L"<%" + name + L"%>";
    }
};

// Folders as a 64-bit Windows gives them.
inline definition::PlaceholderInputs FuzzInputs(std::uint8_t flags) {
    definition::PlaceholderInputs inputs;
    inputs.WindowsFolder = L"C:\\Windows";
    inputs.SystemFolder = L"C:\\Windows\\System32";
    inputs.SystemFolder32 = L"C:\\Windows\\SysWOW64";
    inputs.SetupFolder = L"D:\\Package <SETUPFOLDER>";
    inputs.TempFolder = L"C:\\Users\\u\\AppData\\Local\\Temp";
    inputs.FontsFolder = L"C:\\Windows\\Fonts";
    inputs.ProgramFilesFolder = L"C:\\Program Files (x86)";
    inputs.CommonFilesFolder = L"C:\\Program Files (x86)\\Common Files";
    inputs.StandardUserInstall = flags & 1;
    inputs.NaBypassChecks = flags & 2;
    inputs.FontNonAdmin = flags & 4;
    inputs.OsMajor = flags & 8 ? 5 : 10;
    return inputs;
}

}  // namespace fuzz
