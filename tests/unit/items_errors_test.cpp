// Every fault in the item sections that ends the run: the exact message the
// package author sees, and exit code 2.
#include <gtest/gtest.h>

#include <functional>

#include "items_fixture.h"

namespace {

using items_test::ItemsDefinition;

// The messages are compared character for character, double blanks included.
const wchar_t* const kWildcardSystem =
    L"KVXset.dat error: You cannot use multi-file copy lines (i.e. *.*) with files going into the "
    L"System folder.  You must list any System files one by one.";
const wchar_t* const kKeep =
    L"KVXset.dat error: You either specified too many KEEP: statements or tried to use a "
    L"*.something wildcard on a KEEP: item in <UNINSTALLFILES>. You are limited to 10 files to not "
    L"be uninstalled and you cannot use wildcards on any such statements.";
const wchar_t* const kMissingValues =
    L"Setup Error: The Setup definition file is missing some of the values it needs. Setup "
    L"aborted.";

// Eleven distinct names, one past the ten-file limit the message states, so the count alone must
// trigger the error.
std::vector<std::wstring> ElevenKeepLines() {
    std::vector<std::wstring> lines;
    for (int i = 1; i <= 11; ++i) lines.push_back(L"KEEP:<PROGRAMFOLDER>\\f" + std::to_wstring(i));
    return lines;
}

// line and key keep 0 and empty unless a case sets them, and those defaults are compared too.
struct ErrorCase {
    const char* what;
    std::function<void(ItemsDefinition&)> build;
    const wchar_t* message;
    // The definition line and key the error names, where the parser knows them.
    int line = 0;
    std::wstring key = L"";
};

TEST(ItemsErrors, EveryFaultEndsTheRunWithItsMessageAndCode2) {
    // Line numbers count from 1 over the fixture's lines: the three-line <PROGRAMINFO> block, a
    // blank and the <INSTALL> tag put the first content line at 6, so the wildcard line in the
    // first case is 7.
    const ErrorCase cases[] = {
        {"wildcard install line for the system folder",
         [](ItemsDefinition& d) { d.Install({L"OVERWRITE:1", L"\\sys\\*.*<TO>C:\\WINDOWS\\System32"}); },
         kWildcardSystem, 7},
        {"wildcard upgrade line for the system folder",
         [](ItemsDefinition& d) { d.UpgradeFiles({L"*.dat<TO><SYSTEMFOLDER32BIT>"}); },
         kWildcardSystem},
        {"eleven KEEP: lines", [](ItemsDefinition& d) { d.UninstallFiles(ElevenKeepLines()); },
         kKeep},
        {"KEEP: with a wildcard",
         [](ItemsDefinition& d) { d.UninstallFiles({L"KEEP:<PROGRAMFOLDER>\\*.ini"}); }, kKeep},
        {"no file item",
         [](ItemsDefinition& d) {
             // Neither the key, the blank nor "x" has <TO>, so no file item exists.
             d.Install({L"ERRORGENERATE:1", L"", L"x"});
         },
         kMissingValues},
        {"no file item, uninstaller named",
         [](ItemsDefinition& d) {
             // Naming an uninstaller still leaves the section without a file line, so the error
             // stands.
             d.context.UninstallerExeName = L"Uninstall-Test.exe";
             d.Install({L"OVERWRITE:1"});
         },
         kMissingValues},
        {"no <INSTALL> content at all", [](ItemsDefinition& d) { d.Install({}); }, kMissingValues},
        {"error mode beyond the integer range",
         [](ItemsDefinition& d) {
             // -32769 and 32767.5 sit just past the ends of the signed 16-bit range; 40000, 99999
             // and 1E6 lie well beyond it.
             d.Install({L"ERRORGENERATE:40000", L"a<TO>b"});
         },
         kMissingValues, 6, L"ERRORGENERATE:"},
        {"overwrite mode beyond the integer range",
         [](ItemsDefinition& d) {
             d.Install({L"a<TO>b", L"OVERWRITE:-32769", L"c<TO>d"});
         },
         kMissingValues, 7, L"OVERWRITE:"},
        {"line number beyond the integer range",
         [](ItemsDefinition& d) {
             d.Registry({L"SETKEYVALUE:HKCU\\A<VALUE>v<TO>x<USING>C:\\d.txt<LINENUM>99999"});
         },
         kMissingValues},
        {"licence type beyond the integer range",
         [](ItemsDefinition& d) { d.Disclaimer({L"DISCLAIMERTYPE:1E6"}); }, kMissingValues},
        {"text type beyond the integer range",
         [](ItemsDefinition& d) { d.Disclaimer({L"TEXTTYPE:32767.5"}); }, kMissingValues},
    };
    // Each case gets a fresh definition, and the streamed name tells which case failed.
    for (const auto& c : cases) {
        ItemsDefinition d;
        c.build(d);
        const auto error = d.ParseError();
        ASSERT_TRUE(error.has_value()) << c.what;
        EXPECT_EQ(error->message, c.message) << c.what;
        EXPECT_EQ(error->exitCode, 2) << c.what;
        EXPECT_EQ(error->line, c.line) << c.what;
        EXPECT_EQ(error->key, c.key) << c.what;
    }
}

}  // namespace
