// Access keys chosen for the captions of a form, in the scripts of the
// shipped languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/access_keys.h"

namespace {

using controls::AccessKeyCaption;
using controls::WithAccessKeys;

// Each caption has its text and a hint letter, where 0 means none. expected holds the captions as
// WithAccessKeys returns them, with "&" before the chosen key.
struct Case {
    const char* what;
    std::vector<AccessKeyCaption> captions;
    std::vector<std::wstring> expected;
};

// The order of choice the cases fix: first the first letter of a word, then the first letter of a
// later word, then any letter, with taken letters compared without regard to case. A literal "&"
// is doubled. Captions without Latin or Cyrillic letters get "(&X)" from their hint, or the first
// free letter (A in the example) when the hint is taken. A caption with no free letter stays
// unmarked.
TEST(AccessKeys, EachCaptionGetsALetterNoOtherUses) {
    const std::vector<Case> cases = {
        {"first letters of words",
         {{L"< Back", L'B'}, {L"Next >", L'N'}, {L"Cancel", L'C'}},
         {L"< &Back", L"&Next >", L"&Cancel"}},
        {"a taken first letter gives way to the next word, then to any letter, case ignored",
         {{L"Cancel", 0}, {L"Change", 0}, {L"Place shortcut on Desktop", 0}, {L"Put in Programs folder", 0}},
         {L"&Cancel", L"C&hange", L"&Place shortcut on Desktop", L"Put &in Programs folder"}},
        {"accented and Cyrillic letters are typed with one key",
         {{L"Précédent", 0}, {L"Отмена", 0}, {L"Далее >", 0}},
         {L"&Précédent", L"&Отмена", L"&Далее >"}},
        {"an ampersand of the text stays one character",
         {{L"Download & Install", 0}},
         {L"&Download && Install"}},
        {"scripts without such letters get the hint after the text",
         {{L"\x6B21\x3078 >", L'N'}, {L"\x30AD\x30E3\x30F3\x30BB\x30EB", L'C'}},
         {L"\x6B21\x3078 >(&N)", L"\x30AD\x30E3\x30F3\x30BB\x30EB(&C)"}},
        {"a taken hint gives way to the first free letter",
         {{L"OK", 0}, {L"\x53D6\x6D88", L'O'}},
         {L"&OK", L"\x53D6\x6D88(&A)"}},
        {"a caption whose letters are all taken stays without a key",
         {{L"Ab", 0}, {L"Ba", 0}, {L"ab", 0}},
         {L"&Ab", L"&Ba", L"ab"}},
        {"a Chinese caption whose Latin name has only taken letters gets its hint after the text",
         {{L"Ab", 0}, {L"Ba", 0}, {L"\x6253\x5F00 ab", L'R'}},
         {L"&Ab", L"&Ba", L"\x6253\x5F00 ab(&R)"}},
        {"an empty caption stays empty", {{L"", L'X'}}, {L""}},
    };
    // Keys are chosen within one WithAccessKeys call, so earlier captions win letters over later
    // ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithAccessKeys(c.captions), c.expected);
    }
}

}  // namespace
