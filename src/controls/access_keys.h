// Access keys (Alt+letter) for the captions of one form.  The captions come
// from the language file without any, so the form picks them when it sets
// its texts: every caption gets a letter that no other caption of the form
// uses, chosen the way Windows' own dialogs are marked.
#pragma once

#include <string>
#include <vector>

namespace controls {

struct AccessKeyCaption {
    std::wstring text;  // as shown; an "&" in it is a character of the text
    wchar_t hint = 0;   // the Latin letter to add when the text has no letter a keyboard types
};

// The captions with "&" before the chosen letter (and every "&" of the text
// doubled).  A letter at the start of a word is taken first, then any other
// letter of the caption; a caption in a script without such letters (Chinese,
// Japanese, Korean) gets "(&X)" after it, X its hint or the first free
// letter, as Windows shows them in those languages.  Letters are compared
// without regard to case; a caption whose letters are all taken stays
// without a key, unless it is in one of those scripts and its letters come
// from a Latin name within it.  Captions earlier in the list choose first.
std::vector<std::wstring> WithAccessKeys(const std::vector<AccessKeyCaption>& captions);

}  // namespace controls
