// Keys and custom prerequisite blocks of <PREREQUISITES>, read in both passes.
#include "base/text.h"
#include "definition/block_parsers.h"
#include "definition/definition_errors.h"
#include "definition/key_rules.h"
#include "definition/section_parsers.h"

#include <array>

namespace definition::detail {

namespace {

using S = ProgramSettings;

// True when any one of the letters appears anywhere. Callers pass upper-cased text, so "512mb"
// becomes "512MB" and passes on its M.
bool HasAnyOf(std::wstring_view upper, std::wstring_view letters) {
    return upper.find_first_of(letters) != std::wstring_view::npos;
}

// The unit check only looks for B, K, M or G anywhere in the text, so "2 GB" passes. The
// upper-cased value is stored before the check and stays in place when the error is thrown.
void SetHd(S& s, std::wstring_view value, const ParseContext&) {
    s.HdRequired = base::UpperCase(value);
    if (!HasAnyOf(s.HdRequired, L"BKMG")) throw HdUnitError();
}

void SetRam(S& s, std::wstring_view value, const ParseContext&) {
    s.RamRequired = base::UpperCase(value);
    if (!HasAnyOf(s.RamRequired, L"BKMG")) throw RamUnitError();
}

// CPU values need an M or a G; CPUALL makes the same check with its own error and also sets
// CpuAll.
void SetCpu(S& s, std::wstring_view value, const ParseContext&) {
    s.CpuRequired = base::UpperCase(value);
    if (!HasAnyOf(s.CpuRequired, L"MG")) throw CpuUnitError();
}

void SetCpuAll(S& s, std::wstring_view value, const ParseContext&) {
    s.CpuRequired = base::UpperCase(value);
    if (!HasAnyOf(s.CpuRequired, L"MG")) throw CpuAllUnitError();
    s.CpuAll = true;
}

// The text before the first X is the width and the text after it is the height, each read as a
// leading number: "1024 x 768" gives 1024 and 768, and "1024x" gives a height of 0.
void SetVideoRes(S& s, std::wstring_view value, const ParseContext&) {
    const std::wstring upper = base::UpperCase(value);
    const std::size_t x = upper.find(L'X');
    if (x == std::wstring::npos) throw VideoResFormatError();
    s.VideoResWidth = IntegerValue(base::Trim(std::wstring_view(upper).substr(0, x)));
    s.VideoResHeight = IntegerValue(base::Trim(std::wstring_view(upper).substr(x + 1)));
}

// Key points to one of the name arrays below, which need static storage to serve as template
// arguments; any value given for such a key throws RetiredKeyError naming it.
template <const wchar_t* Key>
void RejectRetiredKey(S&, std::wstring_view, const ParseContext&) {
    throw RetiredKeyError(Key);
}
constexpr wchar_t kDotNetVersion[] = L"DOTNETVERSION";
constexpr wchar_t kIeVersion[] = L"IEVERSION";
constexpr wchar_t kFlashOcxVersion[] = L"FLASHOCXVERSION";

constexpr auto A = KeyPlace::Anywhere;

const std::array kPrerequisiteRules = {
    KeyRule{L"BYPASSADMINCHECK:", A, SetFlag<&S::BypassAdminCheck>},
    KeyRule{L"ALLOWNONADMIN:", A, SetInteger<&S::AllowNonAdmin>},
    KeyRule{L"ADMINBYNONADMIN:", A, SetInteger<&S::AdminByNonAdmin>},
    KeyRule{L"ADMINBYNONADMINBACKUP:", A, SetInteger<&S::AdminByNonAdminBackup>},
    KeyRule{L"TREATADMINASNONADMIN:", A, SetFlag<&S::TreatAdminAsNonAdmin>},
    KeyRule{L"REQUIRESELEVATEDADMIN:", A, SetFlag<&S::RequiresElevatedAdmin>},
    KeyRule{L"NOINSTALLOS:", A, SetText<&S::NoInstallOs>},
    KeyRule{L"PROVIDEDURLMAIN:", A, SetText<&S::ProvidedUrlMain>},
    KeyRule{L"PROVIDEDURLACCESS:", A, SetText<&S::ProvidedUrlAccess>},
    KeyRule{L"PROVIDEDURLWEBROOT:", A, SetText<&S::ProvidedUrlWebRoot>},
    KeyRule{L"PROVIDEDURLACCESSWEBROOT:", A, SetText<&S::ProvidedUrlAccessWebRoot>},
    KeyRule{L"HD:", A, SetHd},
    KeyRule{L"RAM:", A, SetRam},
    KeyRule{L"CPU:", A, SetCpu},
    KeyRule{L"CPUALL:", A, SetCpuAll},
    KeyRule{L"CPUCOUNT:", A, SetInteger<&S::CpuCount>},
    KeyRule{L"VIDEORES:", A, SetVideoRes},
    KeyRule{L"VIDEOBIT:", A, SetInteger<&S::VideoBit>},
    KeyRule{L"NOLIMITOS:", A, SetFlag<&S::NoLimitOs>},
    KeyRule{L"DOTNETVERSION:", A, RejectRetiredKey<kDotNetVersion>},
    KeyRule{L"IEVERSION:", A, RejectRetiredKey<kIeVersion>},
    KeyRule{L"FLASHOCXVERSION:", A, RejectRetiredKey<kFlashOcxVersion>},
};

}  // namespace

// The table's keys in order, then CUSTOMPREREQUISITE, which starts a block handled outside the
// table.
std::vector<std::wstring_view> PrerequisiteKeyNames() {
    std::vector<std::wstring_view> names;
    for (const KeyRule& rule : kPrerequisiteRules) names.push_back(rule.key);
    names.push_back(L"CUSTOMPREREQUISITE:");
    return names;
}

// lines is not const because BlankUpgradeFolderLines changes it in place first.
void ParsePrerequisiteKeys(DefinitionLines& lines, SectionBounds bounds,
                           const ParseContext& context, ProgramSettings& settings) {
    if (!bounds.Exists()) return;
    BlankUpgradeFolderLines(lines, bounds, context);
    for (int n = bounds.start + 1; n < bounds.end; ++n) {
        const KeyLine line(LineAt(lines, n));
        ReadingLine(n, {}, [&] { ApplyKeyRules(line, kPrerequisiteRules, settings, context); });
        // The block parser returns the block's last line and n takes that value, so the block's
        // own lines are not read as section keys.
        if (auto name = line.Value(L"CUSTOMPREREQUISITE:")) {
            const int start = n;
            ReadingLine(start, L"CUSTOMPREREQUISITE:", [&] {
                n = ParseCustomPrerequisiteBlock(lines, start, *name, settings.CustomPrerequisites);
            });
        }
        // Checked after every line, so the error names the current line; after a custom block, n
        // already points at the block's last line. Allowed values are 0, 2 and 3: 1 or 4 throws.
        const auto backup = settings.AdminByNonAdminBackup;
        if (backup != 0 && backup != 2 && backup != 3) {
            // The line and key are filled in here because this throw happens outside ReadingLine.
            DefinitionError error = AdminByNonAdminBackupError();
            error.line = n;
            error.key = L"ADMINBYNONADMINBACKUP:";
            throw error;
        }
    }
}

}  // namespace definition::detail
