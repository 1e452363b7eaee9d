// Lines of a label in the scripts whose breaks the system's word wrap gets
// wrong: Korean words stay whole, Japanese and Chinese marks stay with the
// characters they belong to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/line_breaks.h"

namespace {

// One unit per character: the cases read as columns.
int Columns(std::wstring_view text) { return static_cast<int>(text.size()); }

struct Case {
    const char* what;
    std::wstring text;
    int width;
    std::vector<std::wstring> expected;
};

TEST(LineBreaks, BreakWhereTheScriptAllows) {
    const std::vector<Case> cases = {
        {"a text that fits is one line", L"Hello Sample", 20, {L"Hello Sample"}},
        {"Latin words break at spaces, which are dropped", L"Install Hello Sample now", 13,
         {L"Install Hello", L"Sample now"}},
        {"Korean words stay whole",
         L"\xC124\xCE58 \xD504\xB85C\xADF8\xB7A8 \xB9C8\xBC95\xC0AC", 8,
         {L"\xC124\xCE58 \xD504\xB85C\xADF8\xB7A8", L"\xB9C8\xBC95\xC0AC"}},
        {"ideographs break anywhere", L"\x5B89\x88C5\x7A0B\x5E8F\x5B8C\x6210", 4,
         {L"\x5B89\x88C5\x7A0B\x5E8F", L"\x5B8C\x6210"}},
        {"a closing mark never starts a line: the character before goes with it",
         L"\x30A4\x30F3\x30B9\x30C8\x30FC\x30EB\x3002", 6,
         {L"\x30A4\x30F3\x30B9\x30C8\x30FC", L"\x30EB\x3002"}},
        {"an opening bracket never ends a line", L"\x8A2D\x5B9A\x300C\x9805\x76EE\x300D", 3,
         {L"\x8A2D\x5B9A", L"\x300C\x9805", L"\x76EE\x300D"}},
        {"a Latin name inside Japanese stays whole", L"\x300CHello\x300D\x3092\x5B9F\x884C", 8,
         {L"\x300CHello\x300D\x3092", L"\x5B9F\x884C"}},
        {"a word wider than the line breaks where the line is full",
         L"Northwindarchive scanner", 8, {L"Northwin", L"darchive", L"scanner"}},
        {"the text's own line breaks stay", L"Installing.\r\nPlease wait...", 40, {L"Installing.", L"Please wait..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(controls::BreakLines(c.text, c.width, Columns), c.expected);
    }
}

// The system's wrap breaks Latin, Greek and Cyrillic text at its spaces as
// BreakLines does; those texts keep their words as written.
TEST(LineBreaks, OnlyTheScriptsTheSystemBreaksBadlyGetLinesOfTheirOwn) {
    const struct {
        const char* what;
        std::wstring text;
        bool own;
    } cases[] = {
        {"English", L"Click Next to install Hello Sample.", false},
        {"Russian", L"\x041D\x0430\x0436\x043C\x0438\x0442\x0435 \x0414\x0430\x043B\x0435\x0435", false},
        {"an empty text", L"", false},
        {"Korean syllables", L"\xC124\xCE58 \xD504\xB85C\xADF8\xB7A8", true},
        {"Korean letters apart", L"\x1100\x1161", true},
        {"Japanese kana", L"\x30A4\x30F3\x30B9\x30C8\x30FC\x30EB", true},
        {"Chinese ideographs", L"\x5B89\x88C5", true},
        {"a Latin name inside Japanese brackets", L"\x300CHello\x300D", true},
    };
    for (const auto& c : cases) EXPECT_EQ(controls::NeedsOwnLineBreaks(c.text), c.own) << c.what;
}

}  // namespace
