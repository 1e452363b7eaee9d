#include "controls/access_keys.h"

#include <set>

#include "base/text.h"

namespace controls {

namespace {

// Letters a keyboard of the language types with one key: Latin (with its
// accented forms), Greek and Cyrillic.  Ideographs and kana are entered
// through an input method, so they cannot serve as access keys.
bool IsKeyLetter(wchar_t c) {
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) return true;
    if (c >= 0x00C0 && c <= 0x024F) return c != 0x00D7 && c != 0x00F7;
    return (c >= 0x0386 && c <= 0x03CE) || (c >= 0x0400 && c <= 0x045F);
}

wchar_t Upper(wchar_t c) { return base::UpperCase(std::wstring_view(&c, 1))[0]; }

std::wstring Escaped(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'&') out += L'&';
        out += c;
    }
    return out;
}

std::wstring MarkedAt(const std::wstring& text, std::size_t at) {
    return Escaped(text.substr(0, at)) + L'&' + Escaped(text.substr(at));
}

}  // namespace

std::vector<std::wstring> WithAccessKeys(const std::vector<AccessKeyCaption>& captions) {
    std::set<wchar_t> taken;
    std::vector<std::wstring> result;
    result.reserve(captions.size());
    for (const AccessKeyCaption& caption : captions) {
        const std::wstring& text = caption.text;
        bool hasLetters = false;
        // Ideographs, kana, Hangul: a caption in such a script may hold a
        // Latin name (the product's); when its letters are taken it still
        // gets a key after the text, as one without any Latin would.
        bool otherScript = false;
        for (wchar_t c : text) otherScript = otherScript || (c >= 0x1100 && !IsKeyLetter(c));
        std::size_t chosen = std::wstring::npos;
        // First pass: letters that begin a word; second: any letter.
        for (int pass = 0; pass < 2 && chosen == std::wstring::npos; ++pass) {
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (!IsKeyLetter(text[i])) continue;
                hasLetters = true;
                const bool wordStart = i == 0 || !IsKeyLetter(text[i - 1]);
                if (pass == 0 && !wordStart) continue;
                if (taken.count(Upper(text[i]))) continue;
                chosen = i;
                break;
            }
        }
        if (chosen != std::wstring::npos) {
            taken.insert(Upper(text[chosen]));
            result.push_back(MarkedAt(text, chosen));
            continue;
        }
        if ((hasLetters && !otherScript) || text.empty()) {
            result.push_back(Escaped(text));
            continue;
        }
        wchar_t letter = caption.hint ? Upper(caption.hint) : 0;
        if (!letter || taken.count(letter)) {
            letter = 0;
            for (wchar_t c = L'A'; c <= L'Z' && !letter; ++c)
                if (!taken.count(c)) letter = c;
        }
        if (!letter) {
            result.push_back(Escaped(text));
            continue;
        }
        taken.insert(letter);
        result.push_back(Escaped(text) + L"(&" + std::wstring(1, letter) + L")");
    }
    return result;
}

}  // namespace controls
