#include <gtest/gtest.h>

#include "base/text.h"

namespace {

TEST(Text, CaseInsensitiveSearchUpperCasesBothSides) {
    EXPECT_TRUE(base::ContainsNoCase(L"c:\\setup\\kvxset.dat /silent", L"KVXSET.DAT"));
    EXPECT_EQ(base::FindNoCase(L"a/Diag/DIAG", L"/diag", 2), 6u);
    EXPECT_FALSE(base::ContainsNoCase(L"abc", L"abcd"));
    EXPECT_TRUE(base::StartsWithNoCase(L"name: x", L"NAME:"));
    EXPECT_TRUE(base::EndsWithNoCase(L"Setup.EXE", L".exe"));
}

// The search takes a short way for a needle that holds a sign (the plain
// search for the sign, then the needle compared around it, wherever the
// sign stands in it) and another for one of letters only; both find the
// first match at or after `from`, up to the very end of the text.
TEST(Text, CaseInsensitiveSearchFindsTheFirstMatchFromAnyStart) {
    struct Case {
        std::wstring_view haystack, needle;
        std::size_t from, expected;
    };
    constexpr std::size_t npos = std::wstring_view::npos;
    const Case cases[] = {
        {L"a<t <To>b<TO>", L"<to>", 0, 4},  // a sign first: a near miss, then two matches
        {L"a<t <To>b<TO>", L"<to>", 5, 9},  // ... the second ends the text
        {L"a<t <To>b<TO>", L"<to>", 10, npos},
        {L"<to", L"<to>", 0, npos},
        {L"xOverWrite:1", L"overwrite:", 0, 1},  // a letter first, in any case
        {L"ooveRWRITE:", L"OVERWRITE:", 0, 1},
        {L":overwrite:", L"OVERWRITE:", 0, 1},  // the sign also stands before the match
        {L"ab:cd Ab:", L"AB:", 1, 6},            // a match that would begin before `from`
        {L"a\\KvxInternetUpdater.EXE", L"KVXINTERNETUPDATER.EXE", 0, 2},
        {L"x.exe", L"updater.exe", 0, npos},     // the sign too near the text's start
        {L"FILE.DAT", L"ILE", 0, 1},             // letters only
        {L"abcABC", L"c", 3, 5},
        {L"abc", L"", 3, 3},
        {L"abc", L"", 4, npos},
        {L"abc", L"bc", 2, npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::FindNoCase(c.haystack, c.needle, c.from), c.expected)
            << testing::PrintToString(std::wstring(c.haystack)) << " / " << testing::PrintToString(std::wstring(c.needle));
}

TEST(Text, TrimAndFolderJoins) {
    EXPECT_EQ(base::Trim(L" \t x y \t"), L"x y");
    EXPECT_EQ(base::Trim(L"   "), L"");
    EXPECT_EQ(base::WithoutTrailingBackslash(L"C:\\a\\\\"), L"C:\\a");
    EXPECT_EQ(base::JoinPath(L"C:\\", L"x"), L"C:\\x");
    EXPECT_EQ(base::JoinPath(L"C:\\a", L"x"), L"C:\\a\\x");
}

TEST(Text, PathInsideAFolderNeedsAWholeNameBoundary) {
    EXPECT_TRUE(base::IsPathInside(L"C:\\Program Files\\Acme", L"c:\\program files"));
    EXPECT_TRUE(base::IsPathInside(L"C:\\Program Files", L"C:\\Program Files\\"));
    EXPECT_TRUE(base::IsPathInside(L"C:\\x", L"C:\\"));
    EXPECT_FALSE(base::IsPathInside(L"C:\\Program Files (x86)\\Acme", L"C:\\Program Files"));
    EXPECT_FALSE(base::IsPathInside(L"C:\\Windows", L"C:\\Windows\\Fonts"));
    EXPECT_FALSE(base::IsPathInside(L"C:\\Anything", L""));
}

TEST(Text, ReplaceAllNoCaseNeverReplacesItsOwnInsertions) {
    std::wstring text = L"<A>/<a>/x";
    EXPECT_EQ(base::ReplaceAllNoCase(text, L"<A>", L"[<A>]"), 2u);
    EXPECT_EQ(text, L"[<A>]/[<A>]/x");
    EXPECT_EQ(base::ReplaceAllNoCase(text, L"zz", L"y"), 0u);
    text = L"aaa";
    EXPECT_EQ(base::ReplaceAllNoCase(text, L"a", L""), 3u);
    EXPECT_EQ(text, L"");
}

TEST(Text, ParseIntegerTakesOnlyWholeNumbers) {
    EXPECT_EQ(base::ParseInteger(L" 42\t"), 42);
    EXPECT_EQ(base::ParseInteger(L"-7"), -7);
    EXPECT_EQ(base::ParseInteger(L"+007"), 7);
    EXPECT_EQ(base::ParseInteger(L"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(base::ParseInteger(L"-9223372036854775808"), INT64_MIN);
    for (const wchar_t* bad : {L"", L" ", L"-", L"1.5", L"12a", L"a12", L"1 2",
                               L"9223372036854775808", L"99999999999999999999"})
        EXPECT_FALSE(base::ParseInteger(bad).has_value()) << bad;
}

}  // namespace
