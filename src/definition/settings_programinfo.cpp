// Keys of <PROGRAMINFO>, read in both passes.
#include "base/text.h"
#include "definition/key_rules.h"
#include "definition/section_parsers.h"

#include <array>

namespace definition::detail {

namespace {

using S = ProgramSettings;

// A non-blank version is stored untrimmed after one added blank, so "2.1" becomes " 2.1"; a value
// of only blanks clears it.
void SetVersion(S& s, std::wstring_view value, const ParseContext&) {
    s.VersionSuffix = base::Trim(value).empty() ? std::wstring() : L" " + std::wstring(value);
}

// Only one leading backslash is removed: "\\App" becomes "\App".
void SetInitialFolder(S& s, std::wstring_view value, const ParseContext&) {
    if (value.starts_with(L'\\')) value.remove_prefix(1);
    s.InitialFolder = value;
}

// Only one trailing backslash is removed.
void SetInitialBasePath(S& s, std::wstring_view value, const ParseContext&) {
    if (value.ends_with(L'\\')) value.remove_suffix(1);
    s.InitialBasePath = value;
}

// The declared type is compared exactly, so "TYPE: PATCH" (with a blank)
// leaves the package an application.
void SetInstallType(S& s, std::wstring_view value, const ParseContext& context) {
    // Any other value leaves InstallType unchanged. APPWITHUPGRADE becomes UpgradeOnly when "/UO"
    // appears anywhere in the command line, ignoring case.
    const std::wstring upper = base::UpperCase(value);
    if (upper == L"PATCH") s.InstallType = InstallKind::Patch;
    else if (upper == L"APPLICATION") s.InstallType = InstallKind::Application;
    else if (upper == L"UPGRADEONLY") s.InstallType = InstallKind::UpgradeOnly;
    else if (upper == L"APPWITHUPGRADE")
        s.InstallType = base::ContainsNoCase(context.commandLine, L"/UO")
                            ? InstallKind::UpgradeOnly
                            : InstallKind::ApplicationWithUpgradeSupport;
}

// Targets beyond kMaxUpgradeTargets are dropped with no error. Both vectors grow together, so
// entry i of UpgradeTargetRun belongs to target i; patch targets get an empty run entry.
void AddUpgradeTarget(S& s, std::wstring target, std::wstring run) {
    if (s.UpgradeTargets.size() >= kMaxUpgradeTargets) return;
    s.UpgradeTargets.push_back(std::move(target));
    s.UpgradeTargetRun.push_back(std::move(run));
}

void AddPatchTarget(S& s, std::wstring_view value, const ParseContext&) {
    AddUpgradeTarget(s, base::TrimmedCopy(value), {});
}

// For example, "C:\Old\app.exe <RUN> \setup.exe" gives the target "C:\Old\app.exe" and the run
// "setup.exe". A run path starting with "\\" keeps both backslashes.
void AddUpgradeTargetWithRun(S& s, std::wstring_view value, const ParseContext&) {
    const MarkerSplit split = SplitAtMarker(value, L"<RUN>");
    std::wstring run;
    if (split.after) {
        std::wstring_view entry = base::Trim(*split.after);
        if (entry.starts_with(L'\\') && !entry.starts_with(L"\\\\")) entry.remove_prefix(1);
        run = entry;
    }
    AddUpgradeTarget(s, base::TrimmedCopy(split.before), std::move(run));
}

// Modes outside 1 to 3 fall back to 1, so 0, 4 or "x" all give 1.
void SetUpgradeFolderMode(S& s, std::wstring_view value, const ParseContext&) {
    const std::int16_t mode = IntegerValue(value);
    s.UpgradeFolderMode = mode >= 1 && mode <= 3 ? mode : 1;
}

// Turning the 64-bit install on also sets ProcessRegistryAs64Bit, and turning it off leaves that
// flag alone. Lines are read in order, so a later "PROCESSREGISTRYAS64BIT: 0" line clears the flag
// again.
void SetInstallAs64Bit(S& s, std::wstring_view value, const ParseContext&) {
    s.InstallAs64Bit = FlagValue(value);
    if (s.InstallAs64Bit) s.ProcessRegistryAs64Bit = true;
}

constexpr auto A = KeyPlace::Anywhere;

// Only NAME and VERSION use KeyPlace::Start; all other keys are matched with KeyPlace::Anywhere.
const std::array kProgramInfoRules = {
    KeyRule{L"NAME:", KeyPlace::Start, SetText<&S::ProgramName>},
    KeyRule{L"VERSION:", KeyPlace::Start, SetVersion},
    KeyRule{L"INITIALFOLDER:", A, SetInitialFolder},
    KeyRule{L"INITIALBASEPATH:", A, SetInitialBasePath},
    KeyRule{L"UNINSTALLSUPPORT:", A, SetInteger<&S::UninstallSupport>},
    KeyRule{L"TYPE:", A, SetInstallType},
    KeyRule{L"PATCHINFO:", A, SetText<&S::PatchInfo>},
    KeyRule{L"PATCHTHIS:", A, AddPatchTarget},
    KeyRule{L"PATCHNOUNINSTALLLINK:", A, SetFlag<&S::PatchNoUninstallLink>},
    KeyRule{L"UPGRADETHIS:", A, AddUpgradeTargetWithRun},
    KeyRule{L"UPGRADEFORCECOPY:", A, SetFlag<&S::UpgradeForceCopy>},
    KeyRule{L"UPGRADELEAVEOLD:", A, SetFlag<&S::UpgradeLeaveOld>},
    KeyRule{L"UPGRADELEAVEOLDREGISTRY:", A, SetFlag<&S::UpgradeLeaveOldRegistry>},
    KeyRule{L"UPGRADEREMOVEOFB:", A, SetFlag<&S::UpgradeRemoveOfb>},
    KeyRule{L"UPGRADEFOLDERMODE:", A, SetUpgradeFolderMode},
    KeyRule{L"INSTALLAS64BIT:", A, SetInstallAs64Bit},
    KeyRule{L"PROCESSREGISTRYAS64BIT:", A, SetFlag<&S::ProcessRegistryAs64Bit>},
    KeyRule{L"PATCH5XFORMATFLAG:", A, SetFlag<&S::Patch5xFormatFlag>},
    KeyRule{L"LONGPATHINSTALL:", A, SetFlag<&S::LongPathInstall>},
    KeyRule{L"ALLOWMULTIPLEVERSIONS:", A, SetFlag<&S::AllowMultipleVersions>},
    KeyRule{L"PROGRAMFOLDEROVERWRITE:", A, SetFlag<&S::ProgramFolderOverwrite>},
};

}  // namespace

std::vector<std::wstring_view> ProgramInfoKeyNames() {
    std::vector<std::wstring_view> names;
    for (const KeyRule& rule : kProgramInfoRules) names.push_back(rule.key);
    return names;
}

// Unlike the other sections, lines are read as const and BlankUpgradeFolderLines is not called.
// Each line between the tags is matched against every rule inside ReadingLine with its line
// number.
void ParseProgramInfoKeys(const DefinitionLines& lines, SectionBounds bounds,
                          const ParseContext& context, ProgramSettings& settings) {
    if (!bounds.Exists()) return;
    for (int n = bounds.start + 1; n < bounds.end; ++n)
        ReadingLine(n, {}, [&] { ApplyKeyRules(KeyLine(LineAt(lines, n)), kProgramInfoRules, settings, context); });
}

}  // namespace definition::detail
