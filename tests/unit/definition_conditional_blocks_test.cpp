/*
 * Checks the IFCONDITION handling applied to definition lines. IfConditionList reduces a directive
 * line to the OS list it names. ApplyConditionalBlocks drops whole blocks whose list the supplied
 * predicate rejects. CollectUpgradeFileLines copies the lines between the UPGRADEFILES tags. The
 * block tests pass a Seven predicate that records each list it is asked about, so one run can
 * check both the kept lines and what the predicate saw.
 */
#include <gtest/gtest.h>

#include "definition/conditional_blocks.h"

#include <string>
#include <vector>

namespace {

using definition::ApplyConditionalBlocks;
using definition::DefinitionLines;

// Each expected list is the text after the colon with every "OS-" removed: "IFCONDITION: OS-XP,
// OS-7" gives "XP,7", an empty list stays empty, and an entry without the prefix stays as written.
TEST(ConditionalBlocks, ListDropsEveryOsPrefix) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"IFCONDITION: OS-XP, OS-7", L"XP,7"},
        {L"IFCONDITION:OS-10", L"10"},
        // only the pieces' ends are trimmed; the OS list test trims its entries
        {L"IFCONDITION: OS-VISTASP2 ,OS-ALL64BIT", L"VISTASP2 ,ALL64BIT"},
        {L"IFCONDITION:", L""},
        {L"IFCONDITION: 7", L"7"},
    };
    for (const auto& [line, list] : cases) EXPECT_EQ(definition::IfConditionList(line), list) << line;
}

// The running system matches "7" and nothing else; the test records every
// list it was asked about.
struct Seven {
    std::vector<std::wstring>* asked;
    // Matches only the exact text "7", so a joined list such as "XP,7" counts as not matching.
    bool operator()(std::wstring_view list) const {
        asked->emplace_back(list);
        return list == L"7";
    }
};

struct BlockCase {
    const char* what;
    DefinitionLines in;
    DefinitionLines kept;
};

// The cases show that skipping does not nest. Under a rejected OS-XP block the inner OS-7
// directive is skipped too, and the first closing line, even inside other text, resumes keeping. A
// directive only counts when its key begins the line.
TEST(ConditionalBlocks, KeepSkipAndUnmatchedForms) {
    const BlockCase cases[] = {
        {"matching block kept, directives dropped",
         {L"a", L"  ifcondition: os-7", L"b", L"/IFCONDITION", L"c"},
         {L"a", L"b", L"c"}},
        {"non-matching block skipped",
         {L"a", L"IFCONDITION: OS-XP", L"b", L"/ifcondition", L"c"},
         {L"a", L"c"}},
        {"a matching directive inside a skipped block does not end it",
         {L"IFCONDITION: OS-XP", L"a", L"IFCONDITION: OS-7", L"b", L"/IFCONDITION", L"c",
          L"/IFCONDITION", L"d"},
         {L"c", L"d"}},
        {"the first closing line ends all skipping",
         {L"IFCONDITION: OS-7", L"IFCONDITION: OS-XP", L"a", L"/IFCONDITION", L"b",
          L"/IFCONDITION", L"c"},
         {L"b", L"c"}},
        {"an unclosed block skips to the end",
         {L"a", L"IFCONDITION: OS-XP", L"b", L"c"},
         {L"a"}},
        {"a closing line without a block is dropped",
         {L"a", L"end of /IFCONDITION here", L"b"},
         {L"a", L"b"}},
        {"an empty list skips nothing",
         {L"IFCONDITION:", L"a", L"/IFCONDITION"},
         {L"a"}},
        {"the key must begin the line",
         {L"REM IFCONDITION: OS-XP", L"a"},
         {L"REM IFCONDITION: OS-XP", L"a"}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> asked;
        EXPECT_EQ(ApplyConditionalBlocks(c.in, Seven{&asked}), c.kept) << c.what;
    }
}

// The predicate is called once with the whole joined list rather than once per entry.
TEST(ConditionalBlocks, TheSystemIsAskedAboutTheJoinedList) {
    std::vector<std::wstring> asked;
    ApplyConditionalBlocks({L"IFCONDITION: OS-XP, OS-7", L"x", L"/IFCONDITION"}, Seven{&asked});
    EXPECT_EQ(asked, std::vector<std::wstring>{L"XP,7"});
}

// Tag lines match in any case and with leading blanks, and the lines between them come back
// untouched. Of 1000 such lines only the first 999 are returned, so f1000 is dropped.
TEST(UpgradeFileLines, BetweenTheTagsAsTheyStandUpTo999) {
    DefinitionLines lines = {L"x", L"  <upgradefiles>", L" data\\a.db ", L"b.ini",
                             L"</UPGRADEFILES>", L"y"};
    EXPECT_EQ(definition::CollectUpgradeFileLines(lines),
              (DefinitionLines{L" data\\a.db ", L"b.ini"}));

    DefinitionLines many = {L"<UPGRADEFILES>"};
    for (int i = 1; i <= 1000; ++i) many.push_back(L"f" + std::to_wstring(i));
    many.push_back(L"</UPGRADEFILES>");
    const auto collected = definition::CollectUpgradeFileLines(many);
    ASSERT_EQ(collected.size(), 999u);
    EXPECT_EQ(collected.back(), L"f999");
}

}  // namespace
