// Version comparison as file installation uses it to decide whether a file
// may replace another.
#include <gtest/gtest.h>

#include "base/version_compare.h"

namespace {

struct Case {
    const wchar_t* source;
    const wchar_t* target;
    int expected;  // 1 source newer, 0 older, -1 same
};

class CompareVersionsTable : public ::testing::TestWithParam<Case> {};

TEST_P(CompareVersionsTable, Decides) {
    const Case& c = GetParam();
    EXPECT_EQ(base::CompareVersions(c.source, c.target).result, c.expected)
        << testing::PrintToString(std::wstring(c.source)) << " vs " << testing::PrintToString(std::wstring(c.target));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, CompareVersionsTable,
    ::testing::Values(Case{L"1.2", L"1.2.0.0", -1}, Case{L"1.10", L"1.9", 1}, Case{L"1.9", L"1.10", 0},
                      Case{L"2", L"2.0", -1}, Case{L"2.0.0.1", L"2.0", 1}, Case{L"10.0.19041.1", L"9.99.99999.9", 1},
                      Case{L"1.2.3.4", L"1.2.3.5", 0}, Case{L"6.1.7600.16385", L"6.1.7600.16385", -1},
                      // More than four parts: the last one takes the first free place.
                      Case{L"1.2.3.4.5", L"1.2.3.5", -1},
                      // Numbers longer than any integer type still compare.
                      Case{L"1.123456789012345678901234567890", L"1.123456789012345678901234567889", 1}));

INSTANTIATE_TEST_SUITE_P(
    Suffixes, CompareVersionsTable,
    ::testing::Values(Case{L"2.0 beta", L"2.0", 0}, Case{L"2.0", L"2.0 beta", 1}, Case{L"2.0 beta", L"2.0 alpha", 1},
                      Case{L"2.0 alpha", L"2.0 beta", 0}, Case{L"2.0 alpha", L"2.0", 0},
                      Case{L"2.0", L"2.0 alpha", 1}, Case{L"2.0b", L"2.0a", 1}, Case{L"2.0a", L"2.0b", 0},
                      Case{L"2.0 RC", L"2.0 rc", -1}, Case{L"2.0 rc1", L"2.0", 0},
                      // The number decides before any suffix does.
                      Case{L"2.1 alpha", L"2.0", 1}));

TEST(CompareVersions, BareNumberGetsItsDotZeroAndTheLogNumbers) {
    const base::VersionComparison c = base::CompareVersions(L"3 beta", L"2.10");
    EXPECT_EQ(c.sourceText, L"3.0 beta");
    EXPECT_EQ(c.targetText, L"2.10");
    EXPECT_EQ(c.sourceNumber, L"300");  // components padded to equal width: 3|00 against 2|10
    EXPECT_EQ(c.targetNumber, L"210");
    EXPECT_EQ(c.result, 1);
}

}  // namespace
