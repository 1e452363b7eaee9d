/*
 * Connects the language file to Windows: it loads the file from the module's RCDATA resource and
 * decodes it, reads the system default language ID, and tests whether a font is installed by
 * asking GDI for the family and comparing the face name it reports. LoadLanguage feeds all three
 * into Language::Load.
 */
#include "definition/language_system.h"

#include <cwchar>
#include <optional>
#include <string>

#include "base/resources.h"

#include "definition/language_selection.h"

namespace definition {
namespace {

// Filled by the enumeration callback through its LPARAM; found stays false when GDI reports no
// face at all.
struct FirstFace {
    std::wstring name;
    bool found = false;
};

int CALLBACK TakeFirstFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
    auto* first = reinterpret_cast<FirstFace*>(context);
    first->name = font->lfFaceName;
    first->found = true;
    // Returning 0 stops EnumFontFamiliesExW after the first face it reports.
    return 0;  // one is enough
}

}  // namespace

std::wstring ReadLanguageResource(HMODULE module) {
    const std::optional<std::string> bytes = base::LoadRcData(module, kLanguageFileResourceId);
    // A module without the resource yields an empty text, which the language reader then handles.
    if (!bytes) return {};
    return DecodeLanguageFile(bytes->data(), bytes->size());
}

std::uint16_t SystemLanguageId() {
    return ::GetSystemDefaultLangID();
}

bool SystemFontExists(std::wstring_view fontName) {
    LOGFONTW wanted{};
    // LF_FACESIZE counts the terminating null, so names of that length or longer cannot fit; the
    // zeroed LOGFONTW supplies the terminator after the copied characters.
    if (fontName.empty() || fontName.size() >= LF_FACESIZE) return false;
    fontName.copy(wanted.lfFaceName, fontName.size());
    wanted.lfCharSet = DEFAULT_CHARSET;

    HDC screen = ::GetDC(nullptr);
    if (!screen) return false;
    FirstFace first;
    ::EnumFontFamiliesExW(screen, &wanted, TakeFirstFace, reinterpret_cast<LPARAM>(&first), 0);
    ::ReleaseDC(nullptr, screen);
    // The screen DC is already released here; only the reported face name is judged, by the shared
    // read-back rule.
    return first.found && FontReadBackMeansInstalled(fontName, first.name);
}

std::optional<LanguageLoadFailure> LoadLanguage(Language& language, HMODULE module, std::wstring_view request) {
    return language.Load(ReadLanguageResource(module), request, SystemLanguageId(), SystemFontExists);
}

}  // namespace definition
