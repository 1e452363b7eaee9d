#include "definition/language_system.h"

#include <cwchar>

#include "definition/language_selection.h"

namespace definition {
namespace {

struct FirstFace {
    std::wstring name;
    bool found = false;
};

int CALLBACK TakeFirstFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
    auto* first = reinterpret_cast<FirstFace*>(context);
    first->name = font->lfFaceName;
    first->found = true;
    return 0;  // one is enough
}

}  // namespace

std::wstring ReadLanguageResource(HMODULE module) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(kLanguageFileResourceId), MAKEINTRESOURCEW(10));
    if (!info) return {};
    HGLOBAL loaded = ::LoadResource(module, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return {};
    return DecodeLanguageFile(data, ::SizeofResource(module, info));
}

std::uint16_t SystemLanguageId() {
    return ::GetSystemDefaultLangID();
}

bool SystemFontExists(std::wstring_view fontName) {
    LOGFONTW wanted{};
    if (fontName.empty() || fontName.size() >= LF_FACESIZE) return false;
    fontName.copy(wanted.lfFaceName, fontName.size());
    wanted.lfCharSet = DEFAULT_CHARSET;

    HDC screen = ::GetDC(nullptr);
    if (!screen) return false;
    FirstFace first;
    ::EnumFontFamiliesExW(screen, &wanted, TakeFirstFace, reinterpret_cast<LPARAM>(&first), 0);
    ::ReleaseDC(nullptr, screen);
    return first.found && FontReadBackMeansInstalled(fontName, first.name);
}

std::optional<LanguageLoadFailure> LoadLanguage(Language& language, HMODULE module, std::wstring_view request) {
    return language.Load(ReadLanguageResource(module), request, SystemLanguageId(), SystemFontExists);
}

}  // namespace definition
