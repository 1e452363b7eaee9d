#include "controls/line_breaks.h"

namespace controls {

namespace {

// Ideographs, kana and the CJK marks: a line may break before and after
// each of them (see the marks below).
bool BreaksAround(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks that may not begin a line: closing brackets, commas and stops,
// small kana and the long-vowel mark.
bool NeverStartsALine(wchar_t c) {
    static constexpr std::wstring_view kMarks =
        L"\x3001\x3002\xFF0C\xFF0E\xFF1A\xFF1B\xFF1F\xFF01\x300D\x300F\x3011\xFF09\x3009\x300B\x30FC"
        L"\x3041\x3043\x3045\x3047\x3049\x3063\x3083\x3085\x3087\x30A1\x30A3\x30A5\x30A7\x30A9\x30C3\x30E3\x30E5"
        L"\x30E7\x30FB)]}.,;:!?%";
    return kMarks.find(c) != std::wstring_view::npos;
}

// Marks that may not end a line: opening brackets.
bool NeverEndsALine(wchar_t c) {
    static constexpr std::wstring_view kMarks = L"\x300C\x300E\x3010\xFF08\x3008\x300A([{";
    return kMarks.find(c) != std::wstring_view::npos;
}

// Whether a line may break between text[i - 1] and text[i].
bool MayBreakBefore(std::wstring_view text, std::size_t i) {
    if (i == 0 || i >= text.size()) return false;
    const wchar_t before = text[i - 1], at = text[i];
    if (at == L' ') return false;  // the space goes with the line before it
    if (NeverStartsALine(at) || NeverEndsALine(before)) return false;
    return before == L' ' || BreaksAround(before) || BreaksAround(at);
}

std::wstring_view TrimSpaces(std::wstring_view line) {
    while (!line.empty() && line.back() == L' ') line.remove_suffix(1);
    while (!line.empty() && line.front() == L' ') line.remove_prefix(1);
    return line;
}

void BreakParagraph(std::wstring_view text, int width, const std::function<int(std::wstring_view)>& measure,
                    std::vector<std::wstring>& lines) {
    while (!text.empty()) {
        if (measure(TrimSpaces(text)) <= width) {
            lines.emplace_back(TrimSpaces(text));
            return;
        }
        // The last allowed break that still fits; without one (a word wider
        // than the line), as many characters as fit.
        std::size_t cut = 0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (!MayBreakBefore(text, i)) continue;
            if (measure(TrimSpaces(text.substr(0, i))) > width) break;
            cut = i;
        }
        if (cut == 0) {
            cut = 1;
            while (cut < text.size() && measure(text.substr(0, cut + 1)) <= width) ++cut;
        }
        lines.emplace_back(TrimSpaces(text.substr(0, cut)));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    }
}

}  // namespace

bool NeedsOwnLineBreaks(std::wstring_view text) {
    for (wchar_t c : text)
        if (BreaksAround(c) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0xAC00 && c <= 0xD7AF)) return true;
    return false;
}

std::vector<std::wstring> BreakLines(std::wstring_view text, int width,
                                     const std::function<int(std::wstring_view)>& measure) {
    std::vector<std::wstring> lines;
    while (true) {
        const std::size_t end = text.find_first_of(L"\r\n");
        const std::wstring_view paragraph = text.substr(0, end);
        if (paragraph.empty()) lines.emplace_back();
        else BreakParagraph(paragraph, width, measure, lines);
        if (end == std::wstring_view::npos) break;
        text.remove_prefix(end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1));
    }
    return lines;
}

}  // namespace controls
