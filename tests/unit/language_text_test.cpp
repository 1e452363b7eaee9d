/*
 * Tests the Language object, which loads a language file, selects one language and serves its
 * numbered strings. It also tests three helpers: filling %1 and %2 placeholders, doubling
 * ampersands for command button captions, and the control font rule. That rule turns a language's
 * font, a requested font and the system's version and ClearType state into a font name, a fallback
 * and a character set. Load parses and selects in one step, while Select picks again from the file
 * already held.
 */
#include <gtest/gtest.h>

#include "definition/language.h"
#include "definition/language_font_rule.h"

namespace {

using definition::LangString;

// Placeholders are filled in one pass over the template, so text inserted for %1 is never scanned
// again. %3, which has no value, and a % not followed by a filled number stay as written.
TEST(LanguageString, FillReplacesEveryPlaceholderOnce) {
    using definition::FillLanguageString;
    EXPECT_EQ(FillLanguageString(L"Welcome to %1", L"\r\nMy App"), L"Welcome to \r\nMy App");
    EXPECT_EQ(FillLanguageString(L"SP %2 of %1, SP %2 or greater", L"2010", L"3"), L"SP 3 of 2010, SP 3 or greater");
    EXPECT_EQ(FillLanguageString(L"%1 and %2", L"50%2 off", L"x"), L"50%2 off and x")
        << "a value holding a placeholder is not filled again";
    EXPECT_EQ(FillLanguageString(L"100% sure %3 %", L"a"), L"100% sure %3 %");
    EXPECT_EQ(FillLanguageString(L"no placeholders"), L"no placeholders");
}

// The enum values are the string numbers used in the file's n= lines, and the last name equals
// kLastLanguageString.
TEST(LanguageString, NamesAreTheStringNumbers) {
    EXPECT_EQ(static_cast<int>(LangString::WelcomeTo), 1);
    EXPECT_EQ(static_cast<int>(LangString::AdministratorRequired), 64);
    EXPECT_EQ(static_cast<int>(LangString::InstallationCancelled), 72);
    EXPECT_EQ(static_cast<int>(LangString::AdditionalSettings), definition::kLastLanguageString);
}

class LanguageObject : public ::testing::Test {
protected:
    // The leading U+FEFF mark and CR LF line ends follow the shipped file. GERMAN names two fonts
    // and lacks string 95, and JAPANESE names a font that a test can report missing.
    static constexpr const wchar_t* kFile =
        L"\xFEFF" L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1;1000\r\n"
        L"ADDLANGUAGE:GERMAN;07;;ARIAL,TAHOMA;0;1;6000\r\n"
        L"ADDLANGUAGE:JAPANESE;11;;GOTHIC;1;128;8000\r\n"
        L"[BEGINSERIES:1000]\r\n1=Welcome to %1\r\n95=%1 or greater\r\n[ENDSERIES:1000]\r\n"
        L"[BEGINSERIES:6000]\r\n1=Willkommen bei %1\r\n[ENDSERIES:6000]\r\n"
        L"[BEGINSERIES:8000]\r\n1=\x3088\x3046\x3053\x305D %1\r\n[ENDSERIES:8000]\r\n";
    static bool AllFonts(std::wstring_view) { return true; }
};

TEST_F(LanguageObject, HoldsTheChosenLanguageAndItsStrings) {
    definition::Language language;
    EXPECT_FALSE(language.IsLoaded());
    EXPECT_EQ(language.Text(LangString::WelcomeTo), L"");

    // An empty result means success. With no request, 0x0407 picks GERMAN, and its font field
    // ARIAL,TAHOMA splits into FontName and FallbackFont.
    ASSERT_FALSE(language.Load(kFile, L"", 0x0407, AllFonts));
    EXPECT_TRUE(language.IsLoaded());
    EXPECT_EQ(language.Name(), L"GERMAN");
    EXPECT_EQ(language.SeriesNumber(), 6000);
    EXPECT_EQ(language.FontName(), L"ARIAL");
    EXPECT_EQ(language.FallbackFont(), L"TAHOMA");
    EXPECT_FALSE(language.IsEnglish());
    EXPECT_EQ(language.SystemLanguageId(), 0x0407);
    EXPECT_EQ(language.Text(LangString::WelcomeTo, L"X"), L"Willkommen bei X");
    EXPECT_EQ(language.Text(LangString::OrGreater), L"") << "a string the language lacks is empty";
    EXPECT_EQ(language.FileText().substr(0, 12), L"ADDLANGUAGE:") << "the /LANGDIAG copy has no mark";

    // The second selection, after the definition is read, uses the same file.
    ASSERT_FALSE(language.Select(L"JAPANESE", 0x0407, AllFonts));
    EXPECT_EQ(language.Name(), L"JAPANESE");
    EXPECT_EQ(language.FontMode(), 1);
    EXPECT_EQ(language.CharacterSet(), 128);
    EXPECT_EQ(language.Text(LangString::WelcomeTo, L"X"), L"\x3088\x3046\x3053\x305D X");

    // With GOTHIC reported missing, the Japanese request falls back to ENGLISH, whose strings then
    // serve Text, including string 95 that GERMAN lacked.
    auto noGothic = [](std::wstring_view font) { return font != L"GOTHIC"; };
    ASSERT_FALSE(language.Select(L"JAPANESE", 0x0411, noGothic));
    EXPECT_EQ(language.Name(), L"ENGLISH");
    EXPECT_TRUE(language.IsEnglish());
    EXPECT_EQ(language.Text(LangString::OrGreater, L"4 GB"), L"4 GB or greater");

    definition::Language moved = std::move(language);
    EXPECT_EQ(moved.Text(LangString::WelcomeTo, L"Y"), L"Welcome to Y");
}

// A text with no ADDLANGUAGE line fails with NoLanguages, and the object stays unloaded instead of
// holding part of a result.
TEST_F(LanguageObject, FailedLoadReportsAndKeepsNothingHalfDone) {
    definition::Language language;
    auto failure = language.Load(L"nothing here", L"", 0x0409, AllFonts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, definition::LanguageLoadError::NoLanguages);
    EXPECT_FALSE(language.IsLoaded());
}

// Each single & is doubled, while an existing && pair is copied unchanged. For A&&&B& the first
// two ampersands form a pair and stay, the third is single and becomes &&, and the trailing one
// becomes && too, giving A&&&&B&&.
TEST(CommandButtonCaption, SingleAmpersandsAreDoubledPairsKept) {
    using definition::CommandButtonCaption;
    EXPECT_EQ(CommandButtonCaption(L"Save & Exit"), L"Save && Exit");
    EXPECT_EQ(CommandButtonCaption(L"Save && Exit"), L"Save && Exit");
    EXPECT_EQ(CommandButtonCaption(L"Download & Install"), L"Download && Install");
    EXPECT_EQ(CommandButtonCaption(L"&Next"), L"&&Next");
    EXPECT_EQ(CommandButtonCaption(L"A&&&B&"), L"A&&&&B&&");
    EXPECT_EQ(CommandButtonCaption(L"Next"), L"Next");
}

TEST(ControlFontRule, ChoosesFontFallbackAndCharacterSet) {
    using definition::ChooseControlFont;
    using definition::FontRuleSystem;
    using definition::LanguageFontInfo;
    // Each system is given as major version, minor version and whether ClearType is on.
    const FontRuleSystem xp{5, 1, false}, vistaClearType{6, 0, true}, win7ClearType{6, 1, true},
        win10NoClearType{10, 0, false};
    const LanguageFontInfo english{L"ARIAL", L"", 1, true};
    const LanguageFontInfo japanese{L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF", L"", 128, false};
    const LanguageFontInfo noFont{L"", L"", 0, false};
    const LanguageFontInfo segoe{L"SEGOE UI", L"", 1, true};

    // A language's own font wins over the requested one. Without one, the requested font is used
    // with ARIAL as fallback, and with neither, ARIAL with TAHOMA. SEGOE UI is kept only with
    // ClearType, becoming ARIAL on xp and on version 10 without it. The semibold face appears only
    // from 6.1, with plain Segoe UI as its fallback. Only the Japanese case turns tryFallback off.
    const struct {
        LanguageFontInfo language;
        const wchar_t* requested;
        bool semibold;
        FontRuleSystem system;
        const wchar_t* name;
        const wchar_t* fallback;
        int characterSet;
        bool tryFallback;
    } cases[] = {
        {english, L"", false, xp, L"ARIAL", L"TAHOMA", 1, true},
        {english, L"Verdana", false, xp, L"ARIAL", L"TAHOMA", 1, true},  // the language's font wins
        {japanese, L"", false, win7ClearType, japanese.fontName.c_str(), L"ARIAL", 128, false},
        {noFont, L"", false, xp, L"ARIAL", L"TAHOMA", 0, true},
        {noFont, L"Verdana", false, xp, L"Verdana", L"ARIAL", 0, true},
        {noFont, L"Segoe UI", true, win7ClearType, L"Segoe UI Semibold", L"Segoe UI", 0, true},
        {segoe, L"", false, xp, L"ARIAL", L"TAHOMA", 1, true},
        {segoe, L"", true, win10NoClearType, L"ARIAL", L"TAHOMA", 1, true},
        {segoe, L"", true, vistaClearType, L"Segoe UI", L"ARIAL", 1, true},
        {segoe, L"", true, win7ClearType, L"Segoe UI Semibold", L"Segoe UI", 1, true},
        {segoe, L"", false, win7ClearType, L"Segoe UI", L"ARIAL", 1, true},
    };
    for (const auto& c : cases) {
        auto choice = ChooseControlFont(c.language, c.requested, c.semibold, c.system);
        SCOPED_TRACE(std::wstring(c.language.fontName) + L" / " + c.requested);
        EXPECT_EQ(choice.name, c.name);
        EXPECT_EQ(choice.fallback, c.fallback);
        EXPECT_EQ(choice.characterSet, c.characterSet);
        EXPECT_EQ(choice.tryFallback, c.tryFallback);
    }
}

}  // namespace
