/*
 * Checks how setting texts become values: NumericValue reads the leading number, FlagValue is true
 * when that number is not zero, IntegerValue rounds it half to even into a signed 16-bit value and
 * throws the missing-values error outside that range, and WholeTextInteger also rejects any text
 * besides the number.
 */
#include <gtest/gtest.h>

#include "definition/definition_errors.h"
#include "definition/setting_values.h"

#include <cstdint>

namespace {

using namespace definition;

TEST(SettingValues, NumericValueReadsTheLeadingNumber) {
    // Spaces between digits are skipped (1 2 3 gives 123), D marks an exponent like E, a comma
    // ends the number, &hFFFF reads as -1 while &H10000 gives 65536, and 0x10 stops at the x.
    const std::pair<const wchar_t*, double> cases[] = {
        {L"1", 1},           {L" 12abc", 12},   {L"1 2 3", 123},   {L"\t-7", -7},
        {L"+4", 4},          {L"2.75x", 2.75},  {L".5", 0.5},      {L"-.5", -0.5},
        {L"1e3", 1000},      {L"1D2", 100},     {L"1e", 1},        {L"1e+", 1},
        {L"3.1.4", 3.1},     {L"1,5", 1},       {L"yes", 0},       {L"", 0},
        {L"-", 0},           {L"&H10", 16},     {L"&hFFFF", -1},   {L"&H10000", 65536},
        {L"&O17", 15},       {L"&H", 0},        {L"$5", 0},        {L"0x10", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(NumericValue(text), value) << text;
}

TEST(SettingValues, FlagsAreTheLeadingNumberNotZero) {
    EXPECT_TRUE(FlagValue(L"1"));
    EXPECT_TRUE(FlagValue(L" -1"));
    EXPECT_TRUE(FlagValue(L"0.1"));
    // Text after the number is ignored, so the trailing comment leaves 5.
    EXPECT_TRUE(FlagValue(L"5 ; comment"));
    EXPECT_FALSE(FlagValue(L"0"));
    EXPECT_FALSE(FlagValue(L"true"));
    EXPECT_FALSE(FlagValue(L""));
}

TEST(SettingValues, IntegersRoundHalvesToEven) {
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -32768.5 gives -32768, which
    // still fits.
    const std::pair<const wchar_t*, std::int16_t> cases[] = {
        {L"0.5", 0},   {L"1.5", 2},     {L"2.5", 2},      {L"3.5", 4},       {L"2.51", 3},
        {L"-0.5", 0},  {L"-1.5", -2},   {L"-2.5", -2},    {L"-2.6", -3},     {L"7abc", 7},
        {L"32767", 32767}, {L"32767.4", 32767}, {L"-32768", -32768}, {L"-32768.5", -32768},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(IntegerValue(text), value) << text;
}

TEST(SettingValues, IntegersOutside16BitsAreMissingValues) {
    // 32767.5 rounds to 32768 and -32768.6 to -32769, both outside 16 bits, as is &H10000 = 65536.
    for (const wchar_t* text : {L"32768", L"32767.5", L"-32769", L"-32768.6", L"1e10", L"&H10000"}) {
        try {
            IntegerValue(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const DefinitionError& e) {
            EXPECT_EQ(e.message, MissingValuesError().message);
            EXPECT_EQ(e.exitCode, 2);
        }
    }
}

TEST(SettingValues, WholeTextIntegerNeedsANumberAndNothingElse) {
    EXPECT_EQ(WholeTextInteger(L" 5 "), 5);
    EXPECT_EQ(WholeTextInteger(L"-2.5"), -2);
    EXPECT_EQ(WholeTextInteger(L"&H1F"), 31);
    // "&H" has no digits, and 70000 is whole but outside 16 bits.
    for (const wchar_t* text : {L"", L"  ", L"5x", L"five", L"1 2", L"&H", L"70000"})
        EXPECT_THROW(WholeTextInteger(text), DefinitionError) << text;
}

}  // namespace
