// The internet-update helper's requirement-links list: the digest an
// installer line may carry, and which addresses are trusted without one.
#include <gtest/gtest.h>

#include "instructions.h"

namespace {

// The digest is taken only from a last field that begins "SHA256:", and it is stored without that
// prefix in lower case, so "ABCDEF0123" becomes "abcdef0123".
TEST(RequirementList, AnInstallerLineMayEndWithItsDigest) {
    const auto list = internet_update::ParseRequirementList(
        L"Runtime|http://example.test/rt.exe|/quiet /norestart|SHA256:ABCDEF0123\r\n"
        L"Plain|https://example.test/p.exe|/q\r\n"
        L"Piped|C:\\setup.exe|a|b\r\n");
    // Three CRLF-ended lines give three entries, and the final line break adds no empty one.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].arguments, L"/quiet /norestart");
    EXPECT_EQ(list[0].sha256, L"abcdef0123");
    EXPECT_EQ(list[1].arguments, L"/q");
    EXPECT_TRUE(list[1].sha256.empty());
    EXPECT_EQ(list[2].arguments, L"a|b") << "a bar that starts no digest is part of the arguments";
}

// Trust depends only on the form of the address. Drive paths and UNC shares count, as does the
// https scheme in any letter case, while http and ftp do not.
TEST(RequirementList, OnlyLocalPathsAndHttpsAreTrustedAsThey) {
    for (const wchar_t* trusted : {L"C:\\kits\\rt.exe", L"\\\\server\\kits\\rt.exe", L"https://example.test/rt.exe",
                                   L"HTTPS://example.test/list.txt"})
        EXPECT_TRUE(internet_update::IsAuthenticatedAddress(trusted)) << testing::PrintToString(trusted);
    for (const wchar_t* untrusted : {L"http://example.test/rt.exe", L"ftp://example.test/rt.exe"})
        EXPECT_FALSE(internet_update::IsAuthenticatedAddress(untrusted)) << testing::PrintToString(untrusted);
}

}  // namespace
