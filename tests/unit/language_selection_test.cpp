/*
 * Tests how a language is picked from a language file. ReadLanguageFile turns ADDLANGUAGE header
 * lines (name; primary code; sublanguage codes; fonts; font mode; character set; series number)
 * and their series blocks into a LanguageFile. SelectLanguage then combines a request by name, the
 * system language identifier and a font check into either a choice or a failure. The Selection
 * fixture parses one twelve-language file for each test and turns a choice back into a language
 * name. Free functions are tested on their own: they split an identifier, make the automatic
 * choice, read /LANGFORCE from a command line and judge a font name read back from the system.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "definition/language_selection.h"

namespace {

using definition::LanguageLoadError;

// The header of the shipped file, each language with a one-string block.
const wchar_t kHeader[] =
    L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1;1000\r\n"
    L"ADDLANGUAGE:CHINESE (SIMPLIFIED);04;02,04;\x5B8B\x4F53;1;134;2000\r\n"
    L"ADDLANGUAGE:CHINESE (TRADITIONAL);04;01,03,05;\x65B0\x7D30\x660E\x9AD4;2;136;3000\r\n"
    L"ADDLANGUAGE:DUTCH;13;;ARIAL;0;1;4000\r\n"
    L"ADDLANGUAGE:FRENCH;0C;;ARIAL;0;1;5000\r\n"
    L"ADDLANGUAGE:GERMAN;07;;ARIAL;0;1;6000\r\n"
    L"ADDLANGUAGE:ITALIAN;10;;ARIAL;0;1;7000\r\n"
    L"ADDLANGUAGE:JAPANESE;11;;\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF;1;128;8000\r\n"
    L"ADDLANGUAGE:KOREAN;12;;\xAD74\xB9BC;1;129;9000\r\n"
    L"ADDLANGUAGE:PORTUGUESE;16;;ARIAL;0;1;10000\r\n"
    L"ADDLANGUAGE:RUSSIAN;19;;ARIAL;1;204;11000\r\n"
    L"ADDLANGUAGE:SPANISH;0A;;ARIAL;0;1;12000\r\n";

// Appends one series block for each language, numbered 1000 to 12000 in steps of 1000 to match the
// series numbers in kHeader. Each block holds the single string 1=<its number>.
std::wstring WithBlocks(std::wstring text) {
    for (int series = 1000; series <= 12000; series += 1000) {
        const std::wstring s = std::to_wstring(series);
        text += L"[BEGINSERIES:" + s + L"]\r\n1=" + s + L"\r\n[ENDSERIES:" + s + L"]\r\n";
    }
    return text;
}

class Selection : public ::testing::Test {
protected:
    // Only the file part of the read result is kept; every test starts from a fresh parse of the
    // same text.
    Selection() : file_(definition::ReadLanguageFile(WithBlocks(kHeader)).file) {}

    // Every font is installed unless named in missingFonts_.
    definition::FontExists Fonts() const {
        // The lambda captures this, not the set, so a test may change missingFonts_ after
        // construction and every later Chosen call sees the new set.
        return [this](std::wstring_view font) { return missingFonts_.count(std::wstring(font)) == 0; };
    }
    // Runs the full selection with the fixture's font check and returns the chosen entry's name,
    // or <failure> when SelectLanguage reports a failure instead of a choice.
    std::wstring Chosen(std::wstring_view request, std::uint16_t languageId) const {
        auto selection = definition::SelectLanguage(file_, request, languageId, Fonts());
        if (!selection.choice) return L"<failure>";
        return file_.languages[selection.choice->index].name;
    }

    definition::LanguageFile file_;
    std::set<std::wstring> missingFonts_;
};

// Each identifier is tried with an empty request and with auto, and both must reach the automatic
// choice. 0x0804 splits into primary 0x04 and sublanguage 2, which is in the 02,04 list of CHINESE
// (SIMPLIFIED) and not in 01,03,05, so the simplified entry wins. 0x041D and 0x0000 match no
// primary code, so the first entry is taken.
TEST_F(Selection, AutomaticChoiceFromTheSystemLanguage) {
    const struct {
        std::uint16_t id;
        const wchar_t* language;
    } cases[] = {
        {0x0409, L"ENGLISH"},
        {0x0809, L"ENGLISH"},
        {0x0407, L"GERMAN"},
        {0x0807, L"GERMAN"},
        {0x040C, L"FRENCH"},
        {0x0C0C, L"FRENCH"},
        {0x0804, L"CHINESE (SIMPLIFIED)"},   // PRC
        {0x1004, L"CHINESE (SIMPLIFIED)"},   // Singapore
        {0x0404, L"CHINESE (TRADITIONAL)"},  // Taiwan
        {0x0C04, L"CHINESE (TRADITIONAL)"},  // Hong Kong
        {0x1404, L"CHINESE (TRADITIONAL)"},  // Macao
        {0x0411, L"JAPANESE"},
        {0x0412, L"KOREAN"},
        {0x0416, L"PORTUGUESE"},
        {0x0816, L"PORTUGUESE"},
        {0x0419, L"RUSSIAN"},
        {0x0C0A, L"SPANISH"},
        {0x0413, L"DUTCH"},
        {0x0410, L"ITALIAN"},
        {0x041D, L"ENGLISH"},  // Swedish is not in the file: the first language
        {0x0000, L"ENGLISH"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Chosen(L"", c.id), c.language) << std::hex << c.id;
        EXPECT_EQ(Chosen(L"auto", c.id), c.language) << std::hex << c.id;
    }
}

// The primary language is the low ten bits, so 0x05FF & 0x3FF = 0x1FF. The sublanguage is the
// identifier divided by 1024 and rounded, with halves going to the even number. For example 0x0600
// is 1.5 and gives 2, 0x0A00 is 2.5 and also gives 2, and 0xFFFF is about 63.999 and gives 64.
TEST(SystemLanguageId, SublanguageIsTheIdentifierOver1024Rounded) {
    const struct {
        std::uint16_t id;
        int primary, sublanguage;
    } cases[] = {
        {0x0804, 0x04, 2}, {0x0404, 0x04, 1}, {0x0C04, 0x04, 3}, {0x0409, 0x09, 1},
        {0x1000, 0x00, 4}, {0x0000, 0x00, 0},
        // User-defined primary languages reach the halfway point and beyond.
        {0x05FF, 0x1FF, 1}, {0x0601, 0x201, 2}, {0x0600, 0x200, 2}, {0x0A00, 0x200, 2},
        {0x0BFF, 0x3FF, 3}, {0xFFFF, 0x3FF, 64},
    };
    for (const auto& c : cases) {
        const definition::SystemLanguage got = definition::SplitLanguageId(c.id);
        EXPECT_EQ(got.primary, c.primary) << std::hex << c.id;
        EXPECT_EQ(got.sublanguage, c.sublanguage) << std::hex << c.id;
    }
    // A sublanguage list then matches the rounded number.
    auto file = definition::ReadLanguageFile(L"ADDLANGUAGE:FIRST;09;;ARIAL;0;1;1\n"
                                             L"ADDLANGUAGE:CUSTOM;201;02;ARIAL;0;1;2\n")
                    .file;
    // 0x0601 splits into primary 0x201 and sublanguage 2, which CUSTOM lists, so the result is
    // index 1.
    EXPECT_EQ(definition::AutomaticLanguageChoice(file, 0x0601), 1u);
    // 0x0A01 has the same primary but rounds to sublanguage 3, which CUSTOM does not list, and
    // FIRST has a different primary, so nothing matches.
    EXPECT_EQ(definition::AutomaticLanguageChoice(file, 0x0A01), std::nullopt);
}

// A request by name is trimmed and compared without regard to case. An unknown name is ignored, so
// the automatic choice decides: FRENCH for 0x040C, and the first entry for an identifier that
// matches nothing.
TEST_F(Selection, ARequestByNameWinsOverTheSystemLanguage) {
    EXPECT_EQ(Chosen(L"GERMAN", 0x0409), L"GERMAN");
    EXPECT_EQ(Chosen(L"  chinese (traditional) ", 0x0407), L"CHINESE (TRADITIONAL)");
    EXPECT_EQ(Chosen(L"KLINGON", 0x040C), L"FRENCH") << "an unknown name falls back to the automatic choice";
    EXPECT_EQ(Chosen(L"KLINGON", 0x041D), L"ENGLISH");
}

// An entry without a sublanguage list matches on the primary code alone, and a later such match
// replaces an earlier one. An entry with a list matches only when the sublanguage is in it.
TEST_F(Selection, LaterPrimaryMatchReplacesOneWithoutSublanguages) {
    auto file = definition::ReadLanguageFile(
                    L"ADDLANGUAGE:FIRST;0C;;ARIAL;0;1;1\n"
                    L"ADDLANGUAGE:CANADIAN;0C;03;ARIAL;0;1;2\n"
                    L"ADDLANGUAGE:SECOND;0C;;ARIAL;0;1;3\n"
                    L"ADDLANGUAGE:SWISS;0C;04;ARIAL;0;1;4\n")
                    .file;
    // 0x040C has sublanguage 1: FIRST and then SECOND match while CANADIAN and SWISS do not, so
    // the result is 2.
    EXPECT_EQ(definition::AutomaticLanguageChoice(file, 0x040C), 2u) << "the last plain match wins";
    // 0x0C0C has sublanguage 3: FIRST matches first, then CANADIAN lists 03 and stops the search
    // at 1, before SECOND could replace it.
    EXPECT_EQ(definition::AutomaticLanguageChoice(file, 0x0C0C), 1u) << "a sublanguage match ends the search";
    // 0x100C has sublanguage 4: SECOND at index 2 is replaced by SWISS at index 3.
    EXPECT_EQ(definition::AutomaticLanguageChoice(file, 0x100C), 3u);
    // No entry has primary 0x07, so no index is returned.
    EXPECT_FALSE(definition::AutomaticLanguageChoice(file, 0x0407));
}

// A chosen language whose font is reported missing gives way to ENGLISH, whether it was asked for
// by name or picked from the system identifier. KOREAN, whose font is present, is unaffected.
TEST_F(Selection, MissingFontFallsBackToEnglish) {
    missingFonts_ = {L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF"};
    EXPECT_EQ(Chosen(L"JAPANESE", 0x0409), L"ENGLISH");
    EXPECT_EQ(Chosen(L"", 0x0411), L"ENGLISH");
    EXPECT_EQ(Chosen(L"KOREAN", 0x0411), L"KOREAN");

    // English itself stays when Arial is missing: the control font rule
    // then falls back control by control.
    missingFonts_ = {L"ARIAL"};
    EXPECT_EQ(Chosen(L"", 0x0409), L"ENGLISH");
    EXPECT_EQ(Chosen(L"", 0x0407), L"ENGLISH") << "every other language gives way when its font is missing";
}

TEST_F(Selection, InstalledFallbackFontKeepsTheLanguage) {
    auto file = definition::ReadLanguageFile(
                    L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1;1\n"
                    L"ADDLANGUAGE:JAPANESE;11;;MISSING, MS UI Gothic;1;128;2\n"
                    L"ADDLANGUAGE:GREEK;08;;SEGOE UI;0;161;3\n"
                    L"[BEGINSERIES:1]\n[ENDSERIES:1]\n[BEGINSERIES:2]\n[ENDSERIES:2]\n"
                    L"[BEGINSERIES:3]\n[ENDSERIES:3]\n")
                    .file;
    // The font field may list several fonts separated by commas; the names are trimmed, and the
    // installed one becomes the choice's fontName, here after MISSING fails the check.
    auto onlyGothic = [](std::wstring_view font) { return font == L"MS UI Gothic"; };
    auto selection = definition::SelectLanguage(file, L"JAPANESE", 0x0409, onlyGothic);
    ASSERT_TRUE(selection.choice);
    EXPECT_EQ(selection.choice->index, 1u);
    EXPECT_EQ(selection.choice->fontName, L"MS UI Gothic");

    // With no font installed at all, JAPANESE gives way to index 0 while GREEK keeps its place.
    auto noFonts = [](std::wstring_view) { return false; };
    selection = definition::SelectLanguage(file, L"JAPANESE", 0x0409, noFonts);
    ASSERT_TRUE(selection.choice);
    EXPECT_EQ(selection.choice->index, 0u);
    selection = definition::SelectLanguage(file, L"GREEK", 0x0409, noFonts);
    ASSERT_TRUE(selection.choice);
    EXPECT_EQ(selection.choice->index, 2u) << "Segoe UI is settled by the control font rule";
}

// The only entry's font is missing and there is no ENGLISH entry, so the fallback is index 0, the
// same language. Selection must end with it as the choice.
TEST_F(Selection, FileWithoutEnglishDoesNotLoopOnAMissingFont) {
    auto file = definition::ReadLanguageFile(
                    L"ADDLANGUAGE:JAPANESE;11;;GOTHIC;1;128;1\n[BEGINSERIES:1]\n1=x\n[ENDSERIES:1]\n")
                    .file;
    auto selection = definition::SelectLanguage(file, L"", 0x0411, [](std::wstring_view) { return false; });
    ASSERT_TRUE(selection.choice);
    EXPECT_EQ(selection.choice->index, 0u);
}

// GERMAN's block has a begin marker but no end marker. Only the chosen language's block is judged:
// selecting GERMAN fails with a message naming it, while ENGLISH from the same file still loads.
TEST_F(Selection, ChosenLanguageWithABrokenBlockIsCorrupted) {
    auto file = definition::ReadLanguageFile(
                    L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1;1000\n"
                    L"ADDLANGUAGE:GERMAN;07;;ARIAL;0;1;6000\n"
                    L"[BEGINSERIES:1000]\n1=Welcome\n[ENDSERIES:1000]\n"
                    L"[BEGINSERIES:6000]\n1=Willkommen\n")
                    .file;
    auto selection = definition::SelectLanguage(file, L"", 0x0407, Fonts());
    ASSERT_TRUE(selection.failure);
    EXPECT_EQ(selection.failure->error, LanguageLoadError::LanguageCorrupted);
    EXPECT_EQ(selection.failure->message, L"Error: Language support for language: GERMAN is corrupted. This will end.");
    EXPECT_TRUE(definition::SelectLanguage(file, L"", 0x0409, Fonts()).choice);
}

// The value starts after /LANGFORCE:, which is matched without regard to case, and runs to the
// next / or the end of the line. It then loses surrounding spaces and quotes, and quotes around
// the whole switch are removed too. An empty value is still a value; only a missing switch gives
// none.
TEST(LanguageRequest, LangForceIsTheTrimmedTextUpToTheNextSwitch) {
    const struct {
        const wchar_t* commandLine;
        const wchar_t* value;  // nullptr: no /LANGFORCE:
    } cases[] = {
        {L"/LANGFORCE:GERMAN /SILENT", L"GERMAN"},
        {L"/silent /langforce:  chinese (simplified)  ", L"chinese (simplified)"},
        {L"/LANGFORCE:FRENCH/PASSIVE", L"FRENCH"},
        {L"/LANGFORCE:", L""},
        {L"/LANGFORCE: /SILENT", L""},
        {L"\"/LANGFORCE:CHINESE (SIMPLIFIED)\" /SILENT", L"CHINESE (SIMPLIFIED)"},
        {L"/LANGFORCE:\" chinese (traditional) \"/SILENT", L"chinese (traditional)"},
        {L"/SILENT /LANGDIAG", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        auto value = definition::LangForceValue(c.commandLine);
        if (c.value) {
            ASSERT_TRUE(value) << c.commandLine;
            EXPECT_EQ(*value, c.value) << c.commandLine;
        } else {
            EXPECT_FALSE(value) << c.commandLine;
        }
    }
}

// A /LANGFORCE value takes precedence over the definition's UseLanguage text. Without it the
// definition's text is the request, but an empty text or Auto gives no request. /LANGDIAG is found
// without regard to case.
TEST(LanguageRequest, AfterTheDefinitionLangForceReplacesUseLanguage) {
    EXPECT_EQ(definition::LanguageRequestAfterDefinition(L"/LANGFORCE:GERMAN /SILENT", L"FRENCH"), L"GERMAN");
    EXPECT_EQ(definition::LanguageRequestAfterDefinition(L"/SILENT", L"FRENCH"), L"FRENCH");
    EXPECT_FALSE(definition::LanguageRequestAfterDefinition(L"/SILENT", L""));
    EXPECT_FALSE(definition::LanguageRequestAfterDefinition(L"", L"Auto"));
    EXPECT_TRUE(definition::WantsLanguageDiagnostic(L"/silent /langdiag"));
    EXPECT_FALSE(definition::WantsLanguageDiagnostic(L"/LANGFORCE:GERMAN"));
}

// A font counts as installed when the name read back equals the requested one without regard to
// case, or when one name is ASCII and the other is not, as with a localized and an English name of
// one face. Two different ASCII names, or two different non-ASCII names, mean a substitute. Arial,
// MS Sans Serif or Segoe UI paired with a non-ASCII name also count as not installed.
TEST(FontReadBack, DifferentNameCountsOnlyAsAnotherSpellingOfTheSameFont) {
    const struct {
        const wchar_t* requested;
        const wchar_t* reported;
        bool installed;
    } cases[] = {
        {L"ARIAL", L"Arial", true},
        {L"Tahoma", L"", false},
        {L"\x5B8B\x4F53", L"SimSun", true},          // localized name, English face
        {L"SimSun", L"\x5B8B\x4F53", true},
        {L"\x5B8B\x4F53", L"\x65B0\x7D30\x660E\x9AD4", false},  // both non-ASCII
        {L"Gothic", L"Tahoma", false},               // both ASCII: a substitute
        {L"\x5B8B\x4F53", L"Arial", false},          // a common UI font stands in
        {L"\x5B8B\x4F53", L"MS Sans Serif", false},
        {L"Segoe UI", L"\x5B8B\x4F53", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(definition::FontReadBackMeansInstalled(c.requested, c.reported), c.installed)
            << c.requested << L" / " << c.reported;
    }
}

}  // namespace
