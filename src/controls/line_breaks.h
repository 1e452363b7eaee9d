// Where a label's text may break into lines, for scripts that the system's
// word wrap handles poorly: Korean separates words with spaces but the wrap
// breaks between any two syllables, and Japanese and Chinese break between
// any two characters except that a closing mark (、。」) may not start a
// line nor an opening one (「（) end one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

// The text as lines no wider than `width` (as `measure` reports widths),
// breaking at spaces and between ideographs or kana, never inside a word
// of letters or Hangul unless the word alone is wider than the line (then
// it breaks where the line is full).  The
// text's own line breaks stay; spaces at a break are dropped.
std::vector<std::wstring> BreakLines(std::wstring_view text, int width,
                                     const std::function<int(std::wstring_view)>& measure);

// Whether the text holds Hangul, ideographs or kana, whose lines the system
// breaks otherwise than BreakLines.  A text in Latin, Greek or Cyrillic
// letters breaks at its spaces either way and is shown as written.
bool NeedsOwnLineBreaks(std::wstring_view text);

}  // namespace controls
