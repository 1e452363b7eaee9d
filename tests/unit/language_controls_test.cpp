/*
 * Exercises the language helpers against real Win32 windows. A hidden popup form, created for each
 * fixture test, parents the child controls, and their captions and fonts are read straight back
 * from the system. Caption tests check which controls count as command buttons and how ampersands
 * and non-ASCII text come through. Font tests compare the resulting LOGFONTW with the requested
 * size, character set and face, and check that a shared ControlFonts hands back the same font for
 * a repeated request. The last tests query installed font families and load the language resource
 * from kernel32 and from the test executable.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "base/handles.h"
#include "base/text.h"
#include "definition/language_controls.h"
#include "definition/language_system.h"

namespace {

class LanguageControls : public ::testing::Test {
protected:
    void SetUp() override {
        // A popup without WS_VISIBLE stays off screen; the STATIC class needs no registration, and
        // the window only has to exist as a parent and as a caption target.
        form_.reset(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr));
        // An assertion in SetUp stops the test body from running, so no test works against a
        // missing form.
        ASSERT_TRUE(form_);
    }
    // Each control is a 100 by 30 child of the form; the result is null when creation fails, which
    // every test asserts against before using it.
    HWND Child(const wchar_t* className, DWORD style) {
        return ::CreateWindowExW(0, className, L"", WS_CHILD | style, 0, 0, 100, 30, form_.get(), nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    }
    static std::wstring RawText(HWND window) {
        // Reads the caption through the plain wide API, so the ampersands actually stored are
        // seen; the zeroed buffer gives an empty string if the call fails, and text past 255
        // characters is cut off.
        wchar_t text[256] = {};
        ::GetWindowTextW(window, text, 256);
        return text;
    }
    static LOGFONTW FontOf(HWND window) {
        LOGFONTW description{};
        // WM_GETFONT returns null while a control draws with the system font, and the description
        // is then left all zero.
        auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
        if (font) ::GetObjectW(font, sizeof(description), &description);
        return description;
    }

    base::Window form_;
};

TEST_F(LanguageControls, CaptionsCarryAnyUnicodeTextAndButtonsShowTheirAmpersands) {
    HWND button = Child(L"BUTTON", BS_PUSHBUTTON);
    // The lowercase class name checks that command buttons are recognised however the class was
    // spelt at creation.
    HWND defaultButton = Child(L"button", BS_DEFPUSHBUTTON);
    HWND checkBox = Child(L"BUTTON", BS_AUTOCHECKBOX);
    HWND label = Child(L"STATIC", 0);
    ASSERT_TRUE(button && defaultButton && checkBox && label);
    EXPECT_TRUE(definition::IsCommandButton(button));
    EXPECT_TRUE(definition::IsCommandButton(defaultButton));
    // A check box is a BUTTON-class control too, so recognition has to look at the style and not
    // only the class.
    EXPECT_FALSE(definition::IsCommandButton(checkBox));
    EXPECT_FALSE(definition::IsCommandButton(label));

    definition::SetUnicodeCaption(button, L"Download & Install");
    // On a command button a lone ampersand is doubled so that it shows instead of marking a
    // mnemonic; the pair already doubled on the next button stays as it is, and the check box
    // keeps its single ampersand.
    EXPECT_EQ(RawText(button), L"Download && Install");
    definition::SetUnicodeCaption(defaultButton, L"Save && Exit");
    EXPECT_EQ(RawText(defaultButton), L"Save && Exit");
    definition::SetUnicodeCaption(checkBox, L"Put & keep");
    EXPECT_EQ(RawText(checkBox), L"Put & keep");

    // Mixed ASCII and non-ASCII text must round-trip unchanged through a child label and through
    // the top-level form itself.
    const std::wstring japanese = L"%1 \x30A4\x30F3\x30B9\x30C8\x30FC\x30EB \x30A6\x30A3\x30B6\x30FC\x30C9";
    definition::SetUnicodeCaption(label, japanese);
    EXPECT_EQ(definition::GetUnicodeCaption(label), japanese);
    definition::SetUnicodeCaption(form_.get(), L"\x5B89\x88C5");
    EXPECT_EQ(definition::GetUnicodeCaption(form_.get()), L"\x5B89\x88C5");
    definition::SetUnicodeCaption(label, L"");
    EXPECT_EQ(definition::GetUnicodeCaption(label), L"");
}

TEST_F(LanguageControls, LanguageFontSetsSizeCharacterSetAndAnInstalledFace) {
    HWND label = Child(L"STATIC", 0);
    ASSERT_TRUE(label);
    definition::ControlFonts fonts;
    const definition::FontRuleSystem xp{5, 1, false};

    const definition::LanguageFontInfo russian{L"ARIAL", L"", 204, false};
    definition::ApplyLanguageFont(label, fonts, russian, 12, false, L"", xp);
    LOGFONTW applied = FontOf(label);
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // The size is in points, so at 96 dots per inch the expected height is -MulDiv(12, 96, 72) =
    // -16; the negative sign asks for a character height rather than a cell height.
    EXPECT_EQ(applied.lfHeight, -::MulDiv(12, dpi, 72));
    EXPECT_EQ(applied.lfCharSet, 204);
    EXPECT_TRUE(base::EqualsNoCase(applied.lfFaceName, L"ARIAL")) << applied.lfFaceName;

    // English tries the fallback when its font does not take; size 0 keeps
    // the size just set.
    const definition::LanguageFontInfo english{L"NO SUCH FONT ANYWHERE", L"TAHOMA", 1, true};
    definition::ApplyLanguageFont(label, fonts, english, 0, false, L"", xp);
    applied = FontOf(label);
    EXPECT_EQ(applied.lfHeight, -::MulDiv(12, dpi, 72));
    // The fallback face is only checked where it is installed, so the test still passes on a
    // machine without it.
    if (definition::SystemFontExists(L"Tahoma")) {
        EXPECT_TRUE(base::EqualsNoCase(applied.lfFaceName, L"TAHOMA")) << applied.lfFaceName;
    }

    // The same request again reuses the font already made.
    const auto before = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
    definition::ApplyLanguageFont(label, fonts, english, 0, false, L"", xp);
    // An unchanged handle shows that the font came from the ControlFonts cache instead of being
    // created again.
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)), before);
}

TEST(LanguageFont, TextDrawnByTheWindowKeepsItsDesignAndTakesTheLanguagesFace) {
    definition::ControlFonts fonts;
    const definition::FontRuleSystem xp{5, 1, false};
    LOGFONTW designed{};
    designed.lfWeight = FW_BOLD;
    designed.lfHeight = -10;
    designed.lfCharSet = DEFAULT_CHARSET;
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);

    const definition::LanguageFontInfo chinese{L"\x5B8B\x4F53", L"", 134, false};
    // The weight comes from the designed font, while the height, character set and face come from
    // the requested size and the language; the language's own face wins over the Arial argument.
    HFONT font = definition::MakeLanguageFont(fonts, designed, chinese, 24, false, L"Arial", xp);
    ASSERT_NE(font, nullptr);
    LOGFONTW made{};
    ::GetObjectW(font, sizeof(made), &made);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_EQ(made.lfHeight, -::MulDiv(24, dpi, 72));
    EXPECT_EQ(made.lfCharSet, 134);
    EXPECT_STREQ(made.lfFaceName, L"\x5B8B\x4F53");

    // A language without a font of its own draws in the designed face, and
    // size 0 keeps the designed size.
    const definition::LanguageFontInfo plain{L"", L"", 0, false};
    font = definition::MakeLanguageFont(fonts, designed, plain, 0, false, L"Arial", xp);
    ASSERT_NE(font, nullptr);
    ::GetObjectW(font, sizeof(made), &made);
    EXPECT_EQ(made.lfHeight, -10);
    EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
    // With no face from the language, the Arial argument supplies it, and this is checked only
    // where Arial is installed.
    if (definition::SystemFontExists(L"Arial")) {
        EXPECT_STREQ(made.lfFaceName, L"Arial");
    }
}

// Returning 0 stops EnumFontFamiliesExW after the first family, so only one name is kept.
int CALLBACK TakeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
    *reinterpret_cast<std::wstring*>(context) = font->lfFaceName;
    return 0;
}

// Any family this computer has: the test prefix need not have Windows' fonts.
std::wstring SomeInstalledFamily() {
    std::wstring family;
    LOGFONTW all{};
    // An empty face name with DEFAULT_CHARSET asks for every family in every character set.
    all.lfCharSet = DEFAULT_CHARSET;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &all, TakeFamily, reinterpret_cast<LPARAM>(&family), 0);
    ::ReleaseDC(nullptr, screen);
    return family;
}

TEST(LanguageSystem, FontTestKnowsInstalledAndMissingFamilies) {
    const std::wstring family = SomeInstalledFamily();
    // An empty result means enumeration found no family at all, and the checks below would then
    // prove nothing.
    ASSERT_FALSE(family.empty());
    EXPECT_TRUE(definition::SystemFontExists(family)) << family;
    // The upper-case form checks that the lookup ignores case.
    EXPECT_TRUE(definition::SystemFontExists(base::UpperCase(family))) << family;
    EXPECT_FALSE(definition::SystemFontExists(L"No Such Font Anywhere"));
    EXPECT_FALSE(definition::SystemFontExists(L""));
    // Forty characters are more than the 32-character face field of LOGFONTW, so the lookup must
    // report such a name as missing.
    EXPECT_FALSE(definition::SystemFontExists(std::wstring(40, L'A')));
}

TEST(LanguageSystem, ModuleWithoutTheResourceReadsAsNoLanguages) {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    // kernel32 carries no language resource, so reading gives empty text and loading fails with
    // NoLanguages.
    EXPECT_EQ(definition::ReadLanguageResource(kernel), L"");
    definition::Language language;
    auto failure = definition::LoadLanguage(language, kernel, L"");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, definition::LanguageLoadError::NoLanguages);
}

TEST(LanguageSystem, LoadsTheCarriedFileForThisComputer) {
    definition::Language language;
    // A null result from LoadLanguage means success; the test executable carries its own language
    // resource, and an empty name leaves the choice to the loader.
    ASSERT_FALSE(definition::LoadLanguage(language, ::GetModuleHandleW(nullptr), L""));
    EXPECT_TRUE(language.IsLoaded());
    ASSERT_FALSE(definition::LoadLanguage(language, ::GetModuleHandleW(nullptr), L"GERMAN"));
    // GERMAN is only kept when its font is installed, and otherwise the loader falls back to
    // English, so both outcomes are accepted.
    if (definition::SystemFontExists(L"ARIAL")) {
        EXPECT_EQ(language.Name(), L"GERMAN");
        EXPECT_EQ(language.Text(definition::LangString::Next), L"Weiter");
    } else {
        EXPECT_EQ(language.Name(), L"ENGLISH") << "without Arial every other language gives way";
    }
}

}  // namespace
