// Keys, item lines and blocks of <MISCELLANEOUS>.  Pass 1 reads the few keys
// the startup needs before the account decision; pass 2 reads the rest.
#include "base/text.h"
#include "definition/block_parsers.h"
#include "definition/key_rules.h"
#include "definition/line_items.h"
#include "definition/section_parsers.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>

namespace definition::detail {

namespace {

using S = ProgramSettings;

// "OPENPROGRAM: path <UNCHECKED>" offers the program unticked.
template <auto Text, auto Checked>
void SetOpenItem(S& s, std::wstring_view value, const ParseContext&) {
    // The path is the trimmed text before the marker. The marker's presence alone clears the
    // checked flag, whatever follows it; without the marker, the flag keeps its earlier value.
    const MarkerSplit split = SplitAtMarker(value, L"<UNCHECKED>");
    s.*Text = base::Trim(split.before);
    if (split.after) s.*Checked = false;
}

// A generator supplied in the context takes precedence. Otherwise a Mersenne Twister seeded from
// the clock gives a value in [0, 1).
double RandomUnit(const ParseContext& context) {
    if (context.randomUnit) return context.randomUnit();
    std::mt19937 generator(
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// "OPENURLINSTALL: address <RANDOM>n" opens the page in one run out of n.
void SetOpenUrlInstall(S& s, std::wstring_view value, const ParseContext& context) {
    // The address is kept untrimmed. With n = 4 and a draw of 0.6, floor(2.4) + 1 = 3, so the
    // address is cleared; only draws below 0.25 give 1 and keep it. An n of 0 or less is stored
    // but always keeps the address.
    const MarkerSplit split = SplitAtMarker(value, L"<RANDOM>");
    s.OpenUrlInstall = split.before;
    if (!split.after) return;
    s.OpenUrlInstallRandom = IntegerValue(*split.after);
    if (s.OpenUrlInstallRandom > 0) {
        const double draw = std::floor(s.OpenUrlInstallRandom * RandomUnit(context)) + 1;
        if (draw != 1) s.OpenUrlInstall.clear();
    }
}

// Only exactly 0 or 1 change the setting; any other number, such as 2, leaves AlwaysRegisterOff as
// before.
void SetAlwaysRegister(S& s, std::wstring_view value, const ParseContext&) {
    const double v = NumericValue(value);
    if (v == 0) s.AlwaysRegisterOff = true;
    else if (v == 1) s.AlwaysRegisterOff = false;
}

// Strict reading: text after the number makes WholeTextInteger throw instead of being ignored.
void SetAutoKeepExtraFiles(S& s, std::wstring_view value, const ParseContext&) {
    s.AutoKeepExtraFiles = WholeTextInteger(value);
}

// True when "SYSFILE" appears anywhere in the value, ignoring case; any other value sets it to
// false.
void SetInstDiag(S& s, std::wstring_view value, const ParseContext&) {
    s.InstDiagSysFile = base::ContainsNoCase(value, L"SYSFILE");
}

// A line that ParseFileTypeAssociationLine rejects is dropped with no error. AnyUserChoice, once
// set by an item, stays true for later items.
void AddFileTypeAssociation(S& s, std::wstring_view value, const ParseContext&) {
    auto item = ParseFileTypeAssociationLine(value);
    if (!item) return;
    if (item->UserChoice) s.AnyUserChoice = true;
    s.FileTypeAssociations.push_back(std::move(*item));
}

void AddAccountRight(S& s, std::wstring_view value, const ParseContext&) {
    s.AccountRights.push_back(ParseAccountRightLine(value));
}

constexpr auto A = KeyPlace::Anywhere;

// Read in pass 1. FONTNONADMIN and NABYPASSCHECKS are also in kPass2Rules, so pass 2 reads them
// again and a later value overwrites the first.
const std::array kPass1Rules = {
    KeyRule{L"AUDIOLOOP:", A, SetFlag<&S::AudioLoop>},
    KeyRule{L"AUDIOPLAY:", A, SetFlag<&S::AudioPlay>},
    KeyRule{L"FONTNONADMIN:", A, SetFlag<&S::FontNonAdmin>},
    KeyRule{L"NABYPASSCHECKS:", A, SetFlag<&S::NaBypassChecks>},
    KeyRule{L"OSDIAG:", A, SetText<&S::OsDiag>},
};

const std::array kPass2Rules = {
    KeyRule{L"OPENPROGRAM:", A, SetOpenItem<&S::OpenProgram, &S::OpenProgramChecked>},
    KeyRule{L"OPENREADME:", A, SetOpenItem<&S::OpenReadme, &S::OpenReadmeChecked>},
    KeyRule{L"OPENURLINSTALL:", A, SetOpenUrlInstall},
    KeyRule{L"OPENURLUNINSTALL:", A, SetText<&S::OpenUrlUninstall>},
    KeyRule{L"SETINSTALLEDPATCH:", A, SetText<&S::SetInstalledPatch>},
    KeyRule{L"SETINSTALLEDPATCHIFEXIST:", A, SetText<&S::SetInstalledPatchIfExist>},
    KeyRule{L"KEEPLOGFILE:", A, SetFlag<&S::KeepLogFile>},
    KeyRule{L"SHOWSUCCESSFUL:", A, SetFlag<&S::ShowSuccessful>},
    KeyRule{L"LINKUACADMIN:", A, SetFlag<&S::LinkUacAdmin>},
    KeyRule{L"LINKUACMETHOD:", A, SetInteger<&S::LinkUacMethod>},
    KeyRule{L"NANOUPGRADEADMIN:", A, SetFlag<&S::NaNoUpgradeAdmin>},
    KeyRule{L"ALWAYSREGISTER:", A, SetAlwaysRegister},
    KeyRule{L"ACCESSTL:", A, SetText<&S::AccessTl>},
    KeyRule{L"ACCESSOFFICEFIRSTRUN:", A, SetFlag<&S::AccessOfficeFirstRun>},
    KeyRule{L"ACCESSOFFICEFIRSTRUNONUPG:", A, SetFlag<&S::AccessOfficeFirstRunOnUpg>},
    KeyRule{L"NOWRITEKVXFILES:", A, SetFlag<&S::NoWriteKvxFiles>},
    KeyRule{L"AUTOKEEPEXTRAFILES:", A, SetAutoKeepExtraFiles},
    KeyRule{L"ALLOWINSTALLFILEMOVES:", A, SetInteger<&S::AllowInstallFileMoves>},
    KeyRule{L"INSTDIAG:", A, SetInstDiag},
    KeyRule{L"UNINSTDIAG:", A, SetText<&S::UninstDiag>},
    KeyRule{L"REBOOT:", A, SetInteger<&S::Reboot>},
    KeyRule{L"FORCESHELLUPDATE:", A, SetFlag<&S::ForceShellUpdate>},
    KeyRule{L"OVERRIDEOPERATION:", A, SetFlag<&S::OverrideOperation>},
    KeyRule{L"FONTNONADMIN:", A, SetFlag<&S::FontNonAdmin>},
    KeyRule{L"NABYPASSCHECKS:", A, SetFlag<&S::NaBypassChecks>},
    KeyRule{L"ARPICON:", A, SetText<&S::ArpIcon>},
    KeyRule{L"UPDATECLOSEPROCESS:", A, SetText<&S::UpdateCloseProcess>},
    KeyRule{L"PROCESSCLOSEALL:", A, SetFlag<&S::ProcessCloseAll>},
    KeyRule{L"PROCESSCLOSEMODE:", A, SetInteger<&S::ProcessCloseMode>},
    KeyRule{L"UNINSTALLSHELLREFRESH:", A, SetInteger<&S::UninstallShellRefresh>},
    KeyRule{L"NOVIRTUALSTOREPROCESS:", A, SetFlag<&S::NoVirtualStoreProcess>},
    KeyRule{L"NOSYSTEMRESTORE:", A, SetFlag<&S::NoSystemRestore>},
    KeyRule{L"INSTALLIU:", A, SetFlag<&S::InstallIu>},
    KeyRule{L"INSTALLINTERMEDIARY:", A, SetFlag<&S::InstallIntermediary>},
    KeyRule{L"ACLNOAUTORESTORE:", A, SetFlag<&S::AclNoAutoRestore>},
    KeyRule{L"ACLSHOWERROR:", A, SetFlag<&S::AclShowError>},
    KeyRule{L"ACLFORCE64USE:", A, SetFlag<&S::AclForce64Use>},
    KeyRule{L"FILETYPEASSOCIATE:", A, AddFileTypeAssociation},
    KeyRule{L"MODIFYRIGHTS:", A, AddAccountRight},
};

}  // namespace

// Pass-1 keys come first, then pass-2 keys not already listed, so the duplicated keys appear once.
// The two block keys are handled outside the rule tables and are added at the end.
std::vector<std::wstring_view> MiscellaneousKeyNames() {
    std::vector<std::wstring_view> names;
    for (const KeyRule& rule : kPass1Rules) names.push_back(rule.key);
    for (const KeyRule& rule : kPass2Rules)
        if (std::find(names.begin(), names.end(), rule.key) == names.end()) names.push_back(rule.key);
    names.push_back(L"TASKSCHEDULERITEM:");
    names.push_back(L"ACLITEM:");
    return names;
}

// Only the pass-1 table is applied; TASKSCHEDULERITEM and ACLITEM blocks are left for pass 2.
void ParseMiscellaneousPass1Keys(DefinitionLines& lines, SectionBounds bounds,
                                 const ParseContext& context, ProgramSettings& settings) {
    if (!bounds.Exists()) return;
    BlankUpgradeFolderLines(lines, bounds, context);
    for (int n = bounds.start + 1; n < bounds.end; ++n)
        ReadingLine(n, {}, [&] { ApplyKeyRules(KeyLine(LineAt(lines, n)), kPass1Rules, settings, context); });
}

void ParseMiscellaneousPass2Keys(DefinitionLines& lines, SectionBounds bounds,
                                 const ParseContext& context, ProgramSettings& settings) {
    if (!bounds.Exists()) return;
    // Each line is first matched against the pass-2 rules, then checked for the start of a block.
    BlankUpgradeFolderLines(lines, bounds, context);
    for (int n = bounds.start + 1; n < bounds.end; ++n) {
        const KeyLine line(LineAt(lines, n));
        ReadingLine(n, {}, [&] { ApplyKeyRules(line, kPass2Rules, settings, context); });
        // The scan goes on after a block's closing line, so the block's own
        // lines are never read as keys of the section.
        const int start = n;
        // The block parser returns the line where the block ended and n takes that value, so the
        // loop's ++n resumes after it. TASKSCHEDULERITEM is checked first when a line holds both
        // keys. The key is passed to ReadingLine with the block's start line.
        if (auto name = line.Value(L"TASKSCHEDULERITEM:"))
            ReadingLine(start, L"TASKSCHEDULERITEM:",
                        [&] { n = ParseTaskSchedulerBlock(lines, start, *name, settings.TaskItems); });
        else if (auto aclName = line.Value(L"ACLITEM:"))
            ReadingLine(start, L"ACLITEM:", [&] { n = ParseAclBlock(lines, start, *aclName, settings.PermissionItems); });
    }
}

}  // namespace definition::detail
