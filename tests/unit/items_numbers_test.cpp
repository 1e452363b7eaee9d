/*
 * Checks the two number readers against tables of text and expected results. LeadingNumber turns
 * the number at the front of a string into a double: it skips blanks, even inside the number, and
 * stops at the first character that cannot continue it. LeadingInteger rounds that number half to
 * even and gives no value when the result falls outside 16 bits.
 */
#include "definition/items_numbers.h"

#include <gtest/gtest.h>

namespace {

using definition::items::LeadingInteger;
using definition::items::LeadingNumber;

TEST(ItemsNumbers, LeadingNumberReadsLikeTheClassicRunTime) {
    // &HFFFF reads as -1, so hexadecimal text that fits 16 bits is taken as signed, while the
    // wider &H10000 stays 65536; an unknown prefix such as &X gives 0.
    const struct {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"", 0},       {L"abc", 0},     {L"12", 12},         {L" 1 2 ", 12},  {L"3abc", 3},
        {L"-4", -4},    {L"+5", 5},      {L"2.5", 2.5},       {L".5", 0.5},    {L"1.5.3", 1.5},
        {L"1E3", 1000}, {L"1e", 1},      {L"1D2", 100},       {L"2e-1x", 0.2}, {L"&H10", 16},
        {L"&hff", 255}, {L"&HFFFF", -1}, {L"&H10000", 65536}, {L"&O17", 15},   {L"&X1", 0},
        {L"-", 0},      {L"\t7\n", 7},   {L"0 e<TO>E", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value)
            << testing::PrintToString(std::wstring(c.text));
}

// 32767.5 rounds to 32768 and so gives no value, while 32767.4 rounds down and fits; text holding
// no number gives 0, not an empty result.
TEST(ItemsNumbers, IntegersRoundHalvesToEvenAndStayIn16Bits) {
    const struct {
        const wchar_t* text;
        std::optional<int> value;
    } cases[] = {
        {L"2.5", 2},
        {L"3.5", 4},
        {L"-2.5", -2},
        {L"2.51", 3},
        {L"32767", 32767},
        {L"32767.4", 32767},
        {L"32767.5", std::nullopt},
        {L"-32768", -32768},
        {L"-32769", std::nullopt},
        {L"1E6", std::nullopt},
        {L"1E999", std::nullopt},
        {L"nothing", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingInteger(c.text), c.value) << testing::PrintToString(std::wstring(c.text));
}

}  // namespace
