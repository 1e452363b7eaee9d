// Sizes and speeds against the package's requirements: memory snapped to
// module sizes, the disk's stricter comparison, and processor units.
#include <gtest/gtest.h>

#include "prerequisites/size_rules.h"

namespace {

using namespace prerequisites;

TEST(RequirementSizes, MemorySnapsToModuleSizes) {
    const struct {
        const wchar_t* measured;
        const wchar_t* separator;
        const wchar_t* snapped;
    } cases[] = {
        {L"510M", L".", L"512M"},   {L"514M", L".", L"512M"},  {L"515M", L".", L"515M"},
        {L"1022M", L".", L"1G"},    {L"1.99G", L".", L"2G"},   {L"7.76G", L".", L"7.76G"},
        {L"15.49G", L".", L"15.5G"}, {L"15.49G", L",", L"15,5G"}, {L"23,99G", L",", L"24G"},
        {L"33G", L".", L"33G"},     {L"63.99G", L".", L"64G"}, {L"127.99G", L".", L"128G"},
        {L"120G", L".", L"120G"},   {L"511.99G", L".", L"511.99G"}, {L"512K", L".", L"512K"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapMemoryText(c.measured, c.separator), c.snapped) << c.measured;
}

TEST(RequirementSizes, MemoryAndDiskComparisons) {
    const struct {
        const wchar_t* measured;
        const wchar_t* required;
        bool memoryPasses, diskPasses;
    } cases[] = {
        {L"2G", L"2G", true, false},          // equal: memory passes, disk fails
        {L"2.5G", L"2G", true, true},
        {L"1.46G", L"1500M", false, false},   // 1500M is compared as 1.5G
        {L"1.5G", L"1500M", true, false},
        {L"1.2G", L"999M", true, true},       // below 1000M against gigabytes: passes
        {L"800M", L"1G", false, false},       // a total in M never has gigabytes
        {L"800M", L"800M", true, false},
        {L"800M", L"700M", true, true},
        {L"900K", L"500K", true, false},      // below 1M: memory cannot judge, disk fails
        {L"5G", L"500K", true, true},         // K or B requirements pass
        {L"0B", L"999G", true, true},         // nothing measured: cannot tell
        {L"", L"999G", true, true},
        {L"7.76G", L"999G", false, false},
        {L"7.76G", L"8", false, false},       // no unit letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MemoryMeetsRequirement(c.measured, c.required, L"."), c.memoryPasses)
            << c.measured << " vs " << c.required;
        EXPECT_EQ(DiskMeetsRequirement(c.measured, c.required, L"."), c.diskPasses)
            << c.measured << " vs " << c.required;
    }
    EXPECT_FALSE(DiskMeetsRequirement(L"1,46G", L"1.5G", L",")) << "a requirement's '.' read under a ',' locale";
    EXPECT_TRUE(DiskMeetsRequirement(L"1,56G", L"1.5G", L","));
}

TEST(RequirementSizes, ProcessorSpeeds) {
    EXPECT_EQ(RequiredMegahertz(L"3G"), 3000);
    EXPECT_EQ(RequiredMegahertz(L"2.4G"), 2400);
    EXPECT_EQ(RequiredMegahertz(L"800M"), 800);
    EXPECT_EQ(RequiredSpeedText(L"2.4G"), L"2.4 Ghz");
    EXPECT_EQ(RequiredSpeedText(L"800m"), L"800 Mhz");
}

}  // namespace
