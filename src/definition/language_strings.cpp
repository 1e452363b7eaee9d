#include "definition/language_strings.h"

namespace definition {

std::wstring FillLanguageString(std::wstring_view text, std::wstring_view p1, std::wstring_view p2) {
    // One pass over the original text, so a value that itself holds "%1" or
    // "%2" (a product name, a folder) is never filled a second time.
    std::wstring filled;
    filled.reserve(text.size() + p1.size() + p2.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && (text[i + 1] == L'1' || text[i + 1] == L'2')) {
            filled += text[i + 1] == L'1' ? p1 : p2;
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace definition
