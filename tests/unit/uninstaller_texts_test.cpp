// The uninstaller's texts: one set for every language of the shipped
// language file (so the uninstaller speaks whatever language the
// installation could speak), each keeping the English placeholders.
#include <gtest/gtest.h>

#include <windows.h>

#include "definition/language_file.h"
#include "definition/language_system.h"
#include "records/uninstaller_texts.h"

namespace {

// Counts every place `what` occurs in the text. Each search starts one past the last hit, so
// overlapping hits count too: "%1%1" gives 2.
int Count(std::wstring_view text, std::wstring_view what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::wstring_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(UninstallerTexts, EveryLanguageOfTheLanguageFileHasItsOwnSet) {
    // The language file comes from the resources of the running test executable, since a module
    // handle of nullptr names that executable.
    const auto read = definition::ReadLanguageFile(definition::ReadLanguageResource(::GetModuleHandleW(nullptr)));
    ASSERT_FALSE(read.failure);
    const records::UninstallerTexts& english = records::UninstallerTextsFor(L"ENGLISH");
    for (const definition::LanguageEntry& language : read.file.languages) {
        SCOPED_TRACE(language.name);
        const records::UninstallerTexts& texts = records::UninstallerTextsFor(language.name);
        EXPECT_EQ(std::wstring(texts.language), language.name);
        // No other language may fall back on the English confirm text.
        if (language.name != L"ENGLISH") {
            EXPECT_NE(std::wstring(texts.confirm), english.confirm);
        }
        // Each text holds %1 exactly once, so filling can neither lose nor repeat the value.
        for (const wchar_t* text : {texts.confirm, texts.removed, texts.removedAtRestart, texts.incomplete})
            EXPECT_EQ(Count(text, L"%1"), 1) << testing::PrintToString(std::wstring(text));
        EXPECT_EQ(Count(texts.incomplete, L"%2"), 1);
    }
    // Lookup ignores surrounding spaces and case, and hands back the very same set rather than an
    // equal one.
    EXPECT_EQ(&records::UninstallerTextsFor(L" german "), &records::UninstallerTextsFor(L"GERMAN"));
    EXPECT_EQ(&records::UninstallerTextsFor(L"KLINGON"), &english) << "a language it does not know: English";
    // Values go in by their number, not by their order in the text, and a "%" with no digit after
    // it stays as written.
    EXPECT_EQ(records::FillUninstallerText(L"%2 then %1, 100%", L"one", L"two"), L"two then one, 100%");
}

}  // namespace
