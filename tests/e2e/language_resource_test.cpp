// Setup.exe as shipped carries the language file as RCDATA 20, and the
// loader reads it from a module handle.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/handles.h"
#include "definition/language_system.h"

namespace {

// The build passes the shipped folder as a Linux path; Wine shows the Linux
// root as drive Z:.
std::wstring ShippedSetupExe() {
    std::string unixPath = SHIPPED_DIR_UNIX;
    std::wstring path = L"Z:";
    for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path + L"\\Setup.exe";
}

TEST(ShippedLanguageResource, SetupExeCarriesTheTwelveLanguages) {
    base::Module setup(::LoadLibraryExW(ShippedSetupExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(setup) << "cannot open " << std::string(SHIPPED_DIR_UNIX) << "/Setup.exe, error " << ::GetLastError();

    const std::wstring text = definition::ReadLanguageResource(setup.get());
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.front(), L'\xFEFF') << "the byte-order mark is not part of the text";
    auto read = definition::ReadLanguageFile(text);
    ASSERT_FALSE(read.failure);
    ASSERT_EQ(read.file.languages.size(), 12u);
    EXPECT_EQ(read.file.languages.front().name, L"ENGLISH");
    EXPECT_EQ(read.file.languages.back().name, L"SPANISH");

    const auto allFonts = [](std::wstring_view) { return true; };
    definition::Language language;
    ASSERT_FALSE(language.Load(text, L"", 0x0804, allFonts));
    EXPECT_EQ(language.Name(), L"CHINESE (SIMPLIFIED)");
    EXPECT_EQ(language.Text(definition::LangString::Next), L"\x4E0B\x4E00\x6B65");
    ASSERT_FALSE(language.Select(L"FRENCH", 0x0804, allFonts));
    EXPECT_EQ(language.Text(definition::LangString::Back), L"Pr\x00E9" L"c\x00E9" L"dent");
    ASSERT_FALSE(language.Select(L"", 0x0409, allFonts));
    EXPECT_EQ(language.Text(definition::LangString::InstallingProduct, L"Demo"), L"Installing Demo.");
}

}  // namespace
