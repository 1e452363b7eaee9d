// Keys of <GUI> and the multi-line message blocks.
#include "base/text.h"
#include "definition/definition_errors.h"
#include "definition/key_rules.h"
#include "definition/section_parsers.h"

#include <array>

namespace definition::detail {

namespace {

using S = ProgramSettings;

// Maps the trimmed, upper-cased value to a GuiType. WIZARD4 to WIZARD6 all use the Wizard3 type
// and differ only by a style flag. An empty value leaves the current type and flags as they were.
void SetGuiType(S& s, std::wstring_view value, const ParseContext&) {
    // A blank after the colon is a slip, not another type.
    const std::wstring upper = base::UpperCase(base::Trim(value));
    if (upper == L"CLASSIC" || upper == L"AUTO") {
        s.GuiType = GuiType::Auto;
    } else if (upper == L"WIZARD" || upper == L"WIZARD1") {
        s.GuiType = GuiType::Wizard1;
    } else if (upper == L"WIZARD2") {
        s.GuiType = GuiType::Wizard2;
    } else if (upper == L"WIZARD3") {
        s.GuiType = GuiType::Wizard3;
    } else if (upper == L"WIZARD4") {
        s.GuiType = GuiType::Wizard3;
        s.Wizard4Style = true;
    } else if (upper == L"WIZARD5") {
        s.GuiType = GuiType::Wizard3;
        s.Wizard5Style = true;
    } else if (upper == L"WIZARD6") {
        s.GuiType = GuiType::Wizard3;
        s.Wizard6Style = true;
    } else if (!upper.empty()) {
        // A misspelt type would show nothing and end as if it had installed.
        throw UnknownGuiTypeError(value);
    }
}

// Field points to a ProgramSettings string member. The value is upper-cased and joined to the
// setup folder, with a backslash added only when it does not already start with one; for example
// "img\a.bmp" becomes setupFolder + "\IMG\A.BMP".
template <auto Field>
void SetImagePath(S& s, std::wstring_view value, const ParseContext& context) {
    const std::wstring upper = base::UpperCase(value);
    s.*Field = context.setupFolder + (upper.starts_with(L'\\') ? L"" : L"\\") + upper;
}

// When the context marks animation unavailable, the key is ignored and NoAnimation keeps its
// value. Otherwise only a leading number of exactly 1 turns animation on, so 2 or "yes" set
// NoAnimation to 1.
void SetShowAnimation(S& s, std::wstring_view value, const ParseContext& context) {
    if (context.animationUnavailable) return;
    s.NoAnimation = NumericValue(value) == 1 ? 0 : 1;
}

constexpr auto A = KeyPlace::Anywhere;

// "GUITYPE:" comes first and is read in pass 1 only.
constexpr KeyRule kGuiTypeRule{L"GUITYPE:", A, SetGuiType};

// These rules are applied on every pass, while kGuiTypeRule is added only on pass 1; GuiKeyNames
// lists GUITYPE first, then these in table order.
const std::array kGuiRules = {
    KeyRule{L"WIZARDLEFTIMAGE:", A, SetImagePath<&S::WizardLeftImage>},
    KeyRule{L"WIZARDSMALLIMAGE:", A, SetImagePath<&S::WizardSmallImage>},
    KeyRule{L"PROGRAMSCHECKVISIBLE:", A, SetFlag<&S::ProgramsCheckVisible>},
    KeyRule{L"PROGRAMSCHECKVALUE:", A, SetFlag<&S::ProgramsCheckValue>},
    KeyRule{L"DESKTOPCHECKVISIBLE:", A, SetFlag<&S::DesktopCheckVisible>},
    KeyRule{L"DESKTOPCHECKVALUE:", A, SetFlag<&S::DesktopCheckValue>},
    KeyRule{L"STARTMENUCHECKVISIBLE:", A, SetFlag<&S::StartMenuCheckVisible>},
    KeyRule{L"STARTMENUCHECKVALUE:", A, SetFlag<&S::StartMenuCheckValue>},
    KeyRule{L"SHOWLINKCHANGEOPTION:", A, SetFlag<&S::ShowLinkChangeOption>},
    KeyRule{L"SHOWWELCOME:", A, SetFlag<&S::ShowWelcome>},
    KeyRule{L"WELCOMEVERSION:", A, SetFlag<&S::WelcomeVersion>},
    KeyRule{L"HIRESOLUTIONSCALE:", A, SetInteger<&S::HiResolutionScale>},
    KeyRule{L"DISPLAYVERSION:", A, SetInteger<&S::DisplayVersion>},
    KeyRule{L"USELANGUAGE:", A, SetText<&S::UseLanguage>},
    KeyRule{L"SHOWANIMATION:", A, SetShowAnimation},
    KeyRule{L"SHOWPROGRESSBAR:", A, SetFlag<&S::ShowProgressBar>},
    KeyRule{L"FORCEOLDPROGRESSBAR:", A, SetFlag<&S::ForceOldProgressBar>},
    KeyRule{L"SHOWTASKPROGRESSBAR:", A, SetFlag<&S::ShowTaskProgressBar>},
    KeyRule{L"MSGONFOLDERCHANGE:", A, SetText<&S::MsgOnFolderChange>},
    KeyRule{L"MSGONSTARTUP:", A, SetText<&S::MsgOnStartup>},
    KeyRule{L"MSGONSUCCESSEND:", A, SetText<&S::MsgOnSuccessEnd>},
};

// Builds a message from its own section, from the start-tag line itself up to, but not including,
// the end-tag line, joining lines with CRLF. A line holding the key restarts the text at its
// value, dropping what came before; any other line is appended trimmed. For example,
// "MSGONSTARTUP: Hi" followed by "there" gives "Hi\r\nthere".
void ApplyMessageBlock(const DefinitionLines& lines, SectionBounds bounds, std::wstring_view key,
                       std::wstring& field) {
    if (!bounds.Exists()) return;
    for (int n = bounds.start; n < bounds.end; ++n) {
        const KeyLine line(LineAt(lines, n));
        // The line just before the end tag gets no separator, so the message never ends in CRLF.
        const std::wstring_view lineEnd = n + 1 < bounds.end ? L"\r\n" : L"";
        if (auto value = line.Value(key)) field = *value + std::wstring(lineEnd);
        else field += line.Trimmed() + std::wstring(lineEnd);
    }
}

}  // namespace

std::vector<std::wstring_view> GuiKeyNames() {
    std::vector<std::wstring_view> names{kGuiTypeRule.key};
    for (const KeyRule& rule : kGuiRules) names.push_back(rule.key);
    return names;
}

// BlankUpgradeFolderLines changes lines in place before any key is read, which is why lines is not
// const. On pass 1 each line is tried against GUITYPE before the other GUI rules; later passes
// skip GUITYPE.
void ParseGuiKeys(DefinitionLines& lines, SectionBounds bounds, int pass,
                  const ParseContext& context, ProgramSettings& settings) {
    if (bounds.Exists()) {
        BlankUpgradeFolderLines(lines, bounds, context);
        for (int n = bounds.start + 1; n < bounds.end; ++n) {
            const KeyLine line(LineAt(lines, n));
            ReadingLine(n, {}, [&] {
                if (pass == 1) ApplyKeyRules(line, {&kGuiTypeRule, 1}, settings, context);
                ApplyKeyRules(line, kGuiRules, settings, context);
            });
        }
        // One shortcut check box for the Start menu is enough.
        if (settings.ProgramsCheckVisible && settings.StartMenuCheckVisible)
            settings.ProgramsCheckVisible = false;
    }
    // A forced language from the context overrides USELANGUAGE even when the section is absent.
    if (!context.langForce.empty()) settings.UseLanguage = context.langForce;
}

// Only an Auto type is changed, and it becomes Wizard3. OS major 5 or lower keeps the plain style;
// a later version gets Wizard4Style when its minor number is non-zero and Wizard6Style when it is
// 0, so 6.1 gives Wizard4 style and 10.0 gives Wizard6 style.
void ResolveAutoGuiType(const ParseContext& context, ProgramSettings& settings) {
    if (settings.GuiType != GuiType::Auto) return;
    settings.GuiType = GuiType::Wizard3;
    if (context.osMajor <= 5) return;
    if (context.osMinor != 0) settings.Wizard4Style = true;
    else settings.Wizard6Style = true;
}

// Each of the three sections is optional; an absent one leaves its message as the key parsers set
// it.
void ApplyMessageBlocks(const DefinitionLines& lines, const SectionTable& sections,
                        ProgramSettings& settings) {
    ApplyMessageBlock(lines, sections[Section::MsgOnStartup], L"MSGONSTARTUP:",
                      settings.MsgOnStartup);
    ApplyMessageBlock(lines, sections[Section::MsgOnFolderChange], L"MSGONFOLDERCHANGE:",
                      settings.MsgOnFolderChange);
    ApplyMessageBlock(lines, sections[Section::MsgOnSuccessEnd], L"MSGONSUCCESSEND:",
                      settings.MsgOnSuccessEnd);
}

}  // namespace definition::detail
