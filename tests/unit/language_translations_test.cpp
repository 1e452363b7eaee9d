// The language file as shipped (carried by this test program as the same
// resource Setup.exe has): its format, its twelve languages and how each
// translation keeps the placeholders of the English text.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "definition/language_file.h"
#include "definition/language_strings.h"
#include "definition/language_system.h"

namespace {

using definition::LanguageEntry;

// One expected header row: the name, the primary and sublanguage codes as numbers, the first font,
// the font mode, the character set and the series number.
struct LanguageRow {
    const wchar_t* name;
    std::vector<int> primary;
    std::vector<int> sublanguages;
    const wchar_t* font;
    int fontMode;
    int characterSet;
    long series;
};

// The expected header in file order; the shipped languages are compared with it position by
// position.
const std::vector<LanguageRow>& ExpectedHeader() {
    static const std::vector<LanguageRow> rows = {
        {L"ENGLISH", {0x09}, {}, L"ARIAL", 0, 1, 1000},
        {L"CHINESE (SIMPLIFIED)", {0x04}, {0x02, 0x04}, L"\x5B8B\x4F53", 1, 134, 2000},
        {L"CHINESE (TRADITIONAL)", {0x04}, {0x01, 0x03, 0x05}, L"\x65B0\x7D30\x660E\x9AD4", 2, 136, 3000},
        {L"DUTCH", {0x13}, {}, L"ARIAL", 0, 1, 4000},
        {L"FRENCH", {0x0C}, {}, L"ARIAL", 0, 1, 5000},
        {L"GERMAN", {0x07}, {}, L"ARIAL", 0, 1, 6000},
        {L"ITALIAN", {0x10}, {}, L"ARIAL", 0, 1, 7000},
        {L"JAPANESE", {0x11}, {}, L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF", 1, 128, 8000},
        {L"KOREAN", {0x12}, {}, L"\xAD74\xB9BC", 1, 129, 9000},
        {L"PORTUGUESE", {0x16}, {}, L"ARIAL", 0, 1, 10000},
        {L"RUSSIAN", {0x19}, {}, L"ARIAL", 1, 204, 11000},
        {L"SPANISH", {0x0A}, {}, L"ARIAL", 0, 1, 12000},
    };
    return rows;
}

// Strings 70 and 71 must be empty in every language, and the other checks skip them.
bool IsUnused(int n) { return n >= 70 && n <= 71; }

// How often "%1" and "%2" occur, and any other "%" followed by a digit.
std::map<std::wstring, int> Placeholders(const std::wstring& text) {
    std::map<std::wstring, int> found;
    // Counts each pair of % and a digit, so 50%2 counts one %2 while a lone % or %x is ignored.
    // Comparing two maps therefore demands the same placeholders with the same counts.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'%' && text[i + 1] >= L'0' && text[i + 1] <= L'9') ++found[text.substr(i, 2)];
    }
    return found;
}

class ShippedLanguageFile : public ::testing::Test {
protected:
    // The file is read once for the whole suite from the test program's own module, so every test
    // shares text_ and read_. They are created here and deleted in TearDownTestSuite.
    static void SetUpTestSuite() {
        text_ = new std::wstring(definition::ReadLanguageResource(::GetModuleHandleW(nullptr)));
        read_ = new definition::LanguageFileReadResult(definition::ReadLanguageFile(*text_));
    }
    static void TearDownTestSuite() {
        delete read_;
        delete text_;
    }
    static const std::vector<LanguageEntry>& Languages() { return read_->file.languages; }

    static std::wstring* text_;
    static definition::LanguageFileReadResult* read_;
};
std::wstring* ShippedLanguageFile::text_ = nullptr;
definition::LanguageFileReadResult* ShippedLanguageFile::read_ = nullptr;

TEST_F(ShippedLanguageFile, HasTheTwelveLanguagesOfTheHeaderTable) {
    // A read failure stops the test before any row is compared. Every entry must also have found
    // its series block and have no fallback font.
    ASSERT_FALSE(read_->failure);
    ASSERT_EQ(Languages().size(), ExpectedHeader().size());
    for (std::size_t i = 0; i < Languages().size(); ++i) {
        const LanguageEntry& got = Languages()[i];
        const LanguageRow& want = ExpectedHeader()[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.primaryCodes, want.primary);
        EXPECT_EQ(got.sublanguageCodes, want.sublanguages);
        EXPECT_EQ(got.font, want.font);
        EXPECT_EQ(got.fallbackFont, L"");
        EXPECT_EQ(got.fontMode, want.fontMode);
        EXPECT_EQ(got.characterSet, want.characterSet);
        EXPECT_EQ(got.SeriesNumber(), want.series);
        EXPECT_TRUE(got.seriesFound);
    }
}

TEST_F(ShippedLanguageFile, EveryLanguageHoldsStrings1To102) {
    for (const LanguageEntry& language : Languages()) {
        SCOPED_TRACE(language.name);
        // 103 entries let a string number index the vector directly across the range checked
        // below.
        ASSERT_EQ(language.strings.size(), 103u);
        for (int n = definition::kFirstLanguageString; n <= definition::kLastLanguageString; ++n) {
            if (IsUnused(n)) {
                EXPECT_EQ(language.strings[n], L"") << n;
            } else {
                EXPECT_FALSE(language.strings[n].empty()) << n;
            }
        }
    }
}

TEST_F(ShippedLanguageFile, IsUtf16WithMarkAndCrLfLineEnds) {
    HMODULE self = ::GetModuleHandleW(nullptr);
    // Resource type 10 is RT_RCDATA. Its raw bytes must begin with FF FE, the UTF-16 little-endian
    // mark, and their count must be even.
    HRSRC info = ::FindResourceW(self, MAKEINTRESOURCEW(definition::kLanguageFileResourceId), MAKEINTRESOURCEW(10));
    ASSERT_NE(info, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(::LockResource(::LoadResource(self, info)));
    const DWORD size = ::SizeofResource(self, info);
    ASSERT_GE(size, 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(size % 2, 0u);
    // Every line feed must follow a carriage return, and there must be more than 12 × 104 = 1248
    // of them.
    std::size_t lineFeeds = 0;
    for (std::size_t i = 0; i < text_->size(); ++i) {
        if ((*text_)[i] != L'\n') continue;
        ++lineFeeds;
        ASSERT_TRUE(i > 0 && (*text_)[i - 1] == L'\r') << "bare LF at character " << i;
    }
    EXPECT_GT(lineFeeds, 12u * 104u);
}

// Index 0 is ENGLISH by the header order checked above; these exact texts must not change.
TEST_F(ShippedLanguageFile, EnglishIsTheTextOtherPartsQuote) {
    const LanguageEntry& english = Languages().at(0);
    EXPECT_EQ(english.strings[1], L"Welcome to %1");
    EXPECT_EQ(english.strings[42], L"When you are ready to install, click the 'Next' button.");
    EXPECT_EQ(english.strings[80],
              L"ERROR: The installation of required component \"%1\" failed. Please download and install the "
              L"component manually from the Internet. Installation will now end.");
    EXPECT_EQ(english.strings[87],
              L"CRITICAL ERROR: The old version of the program could not be removed - the uninstall either could "
              L"not be started or it failed!  The upgrade has failed.");
    EXPECT_EQ(english.strings[100], L"Download & Install");
    EXPECT_EQ(english.strings[102], L"Additional Settings");
}

// Each translation is compared string by string with ENGLISH, so a dropped, added or repeated %n
// fails and reports the language name and string number.
TEST_F(ShippedLanguageFile, TranslationsKeepExactlyThePlaceholdersOfTheEnglish) {
    const LanguageEntry& english = Languages().at(0);
    for (std::size_t i = 1; i < Languages().size(); ++i) {
        const LanguageEntry& language = Languages()[i];
        for (int n = definition::kFirstLanguageString; n <= definition::kLastLanguageString; ++n) {
            EXPECT_EQ(Placeholders(language.strings[n]), Placeholders(english.strings[n]))
                << language.name.c_str() << " string " << n;
        }
    }
}

TEST_F(ShippedLanguageFile, TranslationsDifferFromTheEnglish) {
    // A string left in English is a string nobody translated.  Words that
    // are the same in both languages are the only exceptions.
    const LanguageEntry& english = Languages().at(0);
    // Strings listed for a language may equal the English text. Every other string except 70 and
    // 71 must differ from it.
    const std::map<std::wstring, std::vector<int>> sameWords = {
        {L"FRENCH", {16, 23, 60}}, {L"GERMAN", {23}},     {L"DUTCH", {23}},
        {L"ITALIAN", {19, 23}},    {L"SPANISH", {19}},    {L"PORTUGUESE", {23}},
        {L"JAPANESE", {23}},
    };
    for (std::size_t i = 1; i < Languages().size(); ++i) {
        const LanguageEntry& language = Languages()[i];
        std::vector<int> allowed;
        if (auto it = sameWords.find(language.name); it != sameWords.end()) allowed = it->second;
        for (int n = definition::kFirstLanguageString; n <= definition::kLastLanguageString; ++n) {
            if (IsUnused(n) || std::find(allowed.begin(), allowed.end(), n) != allowed.end()) continue;
            EXPECT_NE(language.strings[n], english.strings[n]) << language.name.c_str() << " string " << n;
        }
    }
}

}  // namespace
