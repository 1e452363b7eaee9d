/*
 * Tests the language file reader. ReadLanguageFile turns decoded text into a list of languages
 * taken from ADDLANGUAGE header lines and fills each language's strings from its numbered series
 * block. When reading fails, it returns a failure carrying an error code and the message to show.
 * The cases cover field trimming and splitting, where the header stops, how English is detected,
 * which string keys are kept and when a block counts as found. The last case checks how
 * DecodeLanguageFile turns raw UTF-16 bytes into text.
 */
#include <gtest/gtest.h>

#include <string>

#include "definition/language_file.h"

namespace {

using definition::LanguageLoadError;
using definition::ReadLanguageFile;

TEST(LanguageFile, ReadsHeaderFieldsAndStringBlocks) {
    // The text opens with a byte order mark and the first header still reads; the second header
    // has spaces around the line and its fields, a comma list of codes, and a face followed by a
    // fallback after a comma.
    const std::wstring text =
        L"\xFEFF" L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1;1000\r\n"
        L"  ADDLANGUAGE: CHINESE (SIMPLIFIED) ;04;02, 04;\x5B8B\x4F53 , SimSun;1;134;2000  \r\n"
        L"ADDLANGUAGE:RUSSIAN;19;;ARIAL;;;11000\r\n"
        L"\r\n"
        L"[BEGINSERIES:1000]\r\n"
        L"1=Welcome to %1\r\n"
        L"  2 =  %1 Install  \r\n"
        L"80=ERROR: component \"%1\" failed = really\r\n"
        L"no equals sign here\r\n"
        L"=5\r\n"
        L"103=beyond the table\r\n"
        L"0=before the table\r\n"
        L"[ENDSERIES:1000]\r\n"
        L"[beginseries:2000]\r\n"
        L"1=\x6B22\x8FCE %1\r\n"
        L"[ENDSERIES:2000]\r\n";
    auto read = ReadLanguageFile(text);
    ASSERT_FALSE(read.failure);
    ASSERT_EQ(read.file.languages.size(), 3u);

    const auto& english = read.file.languages[0];
    EXPECT_EQ(english.name, L"ENGLISH");
    EXPECT_EQ(english.primaryCodes, std::vector<int>{0x09});
    // An empty third field leaves no sublanguage codes.
    EXPECT_TRUE(english.sublanguageCodes.empty());
    EXPECT_EQ(english.font, L"ARIAL");
    EXPECT_EQ(english.fallbackFont, L"");
    EXPECT_EQ(english.series, L"1000");
    EXPECT_EQ(english.SeriesNumber(), 1000);
    EXPECT_TRUE(english.IsEnglish());
    ASSERT_TRUE(english.seriesFound);
    // The table has 103 slots, indices 0 to 102: key 103 is dropped, key 0 and the line with an
    // empty key leave their slots empty, and the line without an equals sign is skipped.
    ASSERT_EQ(english.strings.size(), 103u);
    EXPECT_EQ(english.strings[1], L"Welcome to %1");
    // Both the key and the text are trimmed of surrounding spaces.
    EXPECT_EQ(english.strings[2], L"%1 Install");
    // Only the first equals sign separates key from text, and later ones stay in the string.
    EXPECT_EQ(english.strings[80], L"ERROR: component \"%1\" failed = really");
    EXPECT_EQ(english.strings[5], L"");
    EXPECT_EQ(english.strings[0], L"");

    const auto& chinese = read.file.languages[1];
    EXPECT_EQ(chinese.name, L"CHINESE (SIMPLIFIED)");
    EXPECT_EQ(chinese.sublanguageCodes, (std::vector<int>{0x02, 0x04}));
    EXPECT_EQ(chinese.font, L"\x5B8B\x4F53");
    EXPECT_EQ(chinese.fallbackFont, L"SimSun");
    EXPECT_EQ(chinese.fontMode, 1);
    EXPECT_EQ(chinese.characterSet, 134);
    EXPECT_FALSE(chinese.IsEnglish());
    // The lower-case begin line still opens the block, so the markers are matched without regard
    // to case.
    EXPECT_EQ(chinese.strings[1], L"\x6B22\x8FCE %1");

    const auto& russian = read.file.languages[2];
    EXPECT_EQ(russian.fontMode, 0) << "an empty font mode means 0";
    EXPECT_EQ(russian.characterSet, 1) << "an empty character set means 1";
    EXPECT_FALSE(russian.seriesFound) << "its block is missing; only choosing it is an error";
}

TEST(LanguageFile, HeaderLinesNeedSevenFieldsANameAndPrimaryCodes) {
    auto read = ReadLanguageFile(
        L"some preamble\n"
        L"ADDLANGUAGE:SHORT;09;;ARIAL;0;1\n"
        L"ADDLANGUAGE:;07;;ARIAL;0;1;6000\n"
        L"ADDLANGUAGE:NOCODES;;;ARIAL;0;1;6000\n"
        L"ADDLANGUAGE:GERMAN;07;;ARIAL;0;1;6000;extra\n"
        L"not a header line\n"
        L"ADDLANGUAGE:LATE;0C;;ARIAL;0;1;5000\n");
    ASSERT_FALSE(read.failure);
    // The six-field line, the empty name and the empty primary codes are rejected, an eighth field
    // is ignored, and the preamble before the first language does not stop reading, so LATE alone
    // is lost.
    ASSERT_EQ(read.file.languages.size(), 1u) << "the header ends at the first other line after a language";
    EXPECT_EQ(read.file.languages[0].name, L"GERMAN");
}

TEST(LanguageFile, EnglishFlagFromNameOrPrimaryCode) {
    auto read = ReadLanguageFile(
        L"ADDLANGUAGE:British English;0809;;ARIAL;0;1;1\n"
        L"ADDLANGUAGE:INTERNATIONAL;07,09;;ARIAL;0;1;2\n"
        L"ADDLANGUAGE:GERMAN;07;;ARIAL;0;1;3\n");
    ASSERT_EQ(read.file.languages.size(), 3u);
    // The first is English by its name alone, and the second by having 09 among its primary codes.
    EXPECT_TRUE(read.file.languages[0].IsEnglish());
    EXPECT_TRUE(read.file.languages[1].IsEnglish());
    EXPECT_FALSE(read.file.languages[2].IsEnglish());
}

TEST(LanguageFile, LoadErrorsCarryTheTextsShown) {
    // An empty text, a text holding only a block, and a header line one field short all give the
    // same NoLanguages failure.
    for (const wchar_t* text : {L"", L"[BEGINSERIES:1000]\n1=x\n[ENDSERIES:1000]\n",
                                L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1\n"}) {
        auto read = ReadLanguageFile(text);
        ASSERT_TRUE(read.failure) << text;
        EXPECT_EQ(read.failure->error, LanguageLoadError::NoLanguages);
        EXPECT_EQ(read.failure->message, L"Error: No languages could be found for use. This will end.");
    }
    // A blank series field on a listed language fails the whole read, unlike the missing block in
    // the first test, which only marks that language as not found.
    auto noSeries = ReadLanguageFile(L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1;1000\nADDLANGUAGE:GERMAN;07;;ARIAL;0;1; \n");
    ASSERT_TRUE(noSeries.failure);
    EXPECT_EQ(noSeries.failure->error, LanguageLoadError::TranslationNotLoaded);
    EXPECT_EQ(noSeries.failure->message, L"Error: A language translation could not be loaded.");

    // The message for a corrupted language names the language it was given.
    auto corrupted = definition::MakeLanguageLoadFailure(LanguageLoadError::LanguageCorrupted, L"GERMAN");
    EXPECT_EQ(corrupted.message, L"Error: Language support for language: GERMAN is corrupted. This will end.");
}

TEST(LanguageFile, BlockWithoutItsEndLineIsNotFound) {
    auto read = ReadLanguageFile(
        L"ADDLANGUAGE:ENGLISH;09;;ARIAL;0;1;1000\n"
        L"ADDLANGUAGE:GERMAN;07;;ARIAL;0;1;6000\n"
        L"[ENDSERIES:6000]\n"
        L"[BEGINSERIES:6000]\n1=Willkommen\n"
        L"[BEGINSERIES:1000]\n1=Welcome\n[ENDSERIES:1000]\n");
    ASSERT_FALSE(read.failure);
    // The English block still counts as found even though the German begin line before it was
    // never closed.
    EXPECT_TRUE(read.file.languages[0].seriesFound);
    EXPECT_FALSE(read.file.languages[1].seriesFound) << "an end line before the begin line does not close it";
}

TEST(LanguageFile, DecodesUtf16LittleEndianWithOrWithoutMark) {
    // FF FE is the little-endian mark and is dropped; each later pair is low byte first, so 4B 5B
    // becomes U+5B4B.
    const unsigned char withMark[] = {0xFF, 0xFE, 'A', 0, 0x4B, 0x5B, '\r', 0, '\n', 0};
    EXPECT_EQ(definition::DecodeLanguageFile(withMark, sizeof(withMark)), L"A\x5B4B\r\n");
    // Without a mark the bytes are still read as little-endian pairs, and the odd trailing byte is
    // ignored.
    const unsigned char withoutMark[] = {'O', 0, 'K', 0, 'x'};
    EXPECT_EQ(definition::DecodeLanguageFile(withoutMark, sizeof(withoutMark)), L"OK");
    // A single byte is not a whole character, so nothing is decoded.
    EXPECT_EQ(definition::DecodeLanguageFile(withMark, 1), L"");
}

}  // namespace
