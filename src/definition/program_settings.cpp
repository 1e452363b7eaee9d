/*
 * Derives text from the program settings: a punctuation-free id, the log names of the install kind
 * and wizard look, and the default program folder name.
 */
#include "definition/program_settings.h"

namespace definition {

std::wstring MakeProgramId(std::wstring_view programName) {
    // Each listed character is dropped, so "My App 2.0!" becomes "MyApp20". A name made only of
    // these characters gives an empty id.
    constexpr std::wstring_view kRemoved = L" .@<>}{[]()!#$%^&*;:,?/\\'+~`\"";
    std::wstring id;
    for (wchar_t c : programName)
        if (kRemoved.find(c) == std::wstring_view::npos) id += c;
    return id;
}

std::wstring_view InstallKindName(InstallKind kind) {
    switch (kind) {
    case InstallKind::Patch: return L"Patch";
    case InstallKind::UpgradeOnly: return L"UpgradeOnly";
    case InstallKind::ApplicationWithUpgradeSupport: return L"ApplicationWithUpgradeSupport";
    case InstallKind::Application: break;
    }
    // Application, and any value the switch does not name, reach this return.
    return L"Application";
}

std::wstring_view GuiTypeName(GuiType type) {
    switch (type) {
    case GuiType::Wizard1: return L"WIZARD1";
    case GuiType::Wizard2: return L"WIZARD2";
    case GuiType::Wizard3: return L"WIZARD3";
    case GuiType::Auto: break;
    }
    return L"AUTO";
}

std::wstring DefaultProgramFolderName(const ProgramSettings& settings) {
    // INITIALFOLDER wins; otherwise "Tool" with suffix " 2" gives "Tool 2".
    return !settings.InitialFolder.empty() ? settings.InitialFolder : settings.ProgramName + settings.VersionSuffix;
}

}  // namespace definition
