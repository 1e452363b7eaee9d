// Which sources of <INSTALL> the package lacks, read as the item parser reads
// the lines: the error mode each item gets decides whether Setup.exe may go
// on without it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "definition/definition_lines.h"
#include "definition/install_items.h"
#include "definition/payload_check.h"
#include "definition/sections.h"

namespace definition {
// The printer sits in namespace definition so gtest finds it by argument-dependent lookup and
// shows readable values when a comparison fails.
void PrintTo(const MissingPayload& m, std::ostream* out) {
    *out << "line " << m.line << ' ' << testing::PrintToString(m.path) << (m.folder ? " folder" : " file")
         << (m.mayBeMissing ? " may be missing" : " stops the run");
}
}  // namespace definition

namespace {

using definition::MissingPayload;

std::vector<MissingPayload> Missing(const std::vector<std::wstring>& installLines, const std::wstring& commandLine = L"") {
    definition::DefinitionLines lines = {L"<PROGRAMINFO>", L"NAME:Probe", L"</PROGRAMINFO>", L"<INSTALL>"};
    lines.insert(lines.end(), installLines.begin(), installLines.end());
    lines.push_back(L"</INSTALL>");
    // Each source exists only as the exact (path, is-folder) pair listed. A file named like a
    // present folder therefore counts as missing.
    const std::set<std::pair<std::wstring, bool>> present = {
        {L"C:\\pkg\\app.exe", false}, {L"C:\\pkg\\docs", true}, {L"C:\\pkg\\tree", true}};
    definition::ItemsContext context;
    context.SetupFolder = L"C:\\pkg";
    context.CommandLine = commandLine;
    context.SystemFolder = L"C:\\Windows\\system32";
    // The checker gets every line plus the install section's place from ScanSections. It asks the
    // lambda whether each resolved source exists.
    return definition::FindMissingPayload(lines, definition::ScanSections(lines)[definition::Section::Install],
                                          context, [&present](const std::wstring& path, bool folder) {
                                              return present.count({path, folder}) > 0;
                                          });
}

TEST(PayloadCheck, NamesEachMissingSourceWithItsLineAndWhetherTheRunMayGoOn) {
    // Each expected entry is the line, the resolved path, whether a folder is expected, and
    // whether the run may go on without it.
    struct Case {
        const char* what;
        std::vector<std::wstring> install;
        std::wstring commandLine;
        std::vector<MissingPayload> expected;
    } const cases[] = {
        {"every source present",
         {L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe", L"app.exe<TO><PROGRAMFOLDER>\\again.exe",
          L"\\docs\\*.txt;*.ini<TO><PROGRAMFOLDER>\\docs", L"\\tree\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\tree",
          L"\\tree<RECURSIVE><TO><PROGRAMFOLDER>\\tree"},
         L"",
         {}},
        {"a file, a pattern's folder and a recursive folder",
         {L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe", L"\\lib\\x.dll<TO><PROGRAMFOLDER>\\x.dll",
          L"\\data\\*.*<TO><PROGRAMFOLDER>\\data", L"\\media<RECURSIVE><TO><PROGRAMFOLDER>\\media"},
         L"",
         {{6, L"C:\\pkg\\lib\\x.dll", false, false},
          {7, L"C:\\pkg\\data", true, false},
          {8, L"C:\\pkg\\media", true, false}}},
        {"a file is not a folder of that name",
         {L"\\docs<TO><PROGRAMFOLDER>\\docs"},
         L"",
         {{5, L"C:\\pkg\\docs", false, false}}},
        {"error modes set before the line",
         {L"ERRORGENERATE:0", L"\\optional.txt<TO><PROGRAMFOLDER>\\optional.txt", L"ERRORGENERATE:1",
          L"\\needed.txt<TO><PROGRAMFOLDER>\\needed.txt", L"ERRORGENERATE:-1",
          L"\\negative.txt<TO><PROGRAMFOLDER>\\negative.txt"},
         L"",
         {{6, L"C:\\pkg\\optional.txt", false, true},
          {8, L"C:\\pkg\\needed.txt", false, false},
          {10, L"C:\\pkg\\negative.txt", false, true}}},
        {"the errorignore flag",
         {L"\\flagged.txt<TO><PROGRAMFOLDER>\\flagged.txt<FLAGS>overwrite,errorignore"},
         L"",
         {{5, L"C:\\pkg\\flagged.txt", false, true}}},
        {"/NOERRORFILE lets every item fail",
         {L"\\needed.txt<TO><PROGRAMFOLDER>\\needed.txt"},
         L"/SILENT /noerrorfile",
         {{5, L"C:\\pkg\\needed.txt", false, true}}},
        {"sources resolved later and the update helper the startup handles",
         {L"<WINDOWSFOLDER>\\x.dll<TO><PROGRAMFOLDER>\\x.dll", L"\\lang\\<LANGUAGE>\\strings.txt<TO><PROGRAMFOLDER>",
          L"\\KVXInternetUpdater.exe<TO><PROGRAMFOLDER>\\KVXInternetUpdater.exe"},
         L"",
         {}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the case in every failure inside this pass of the loop.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Missing(c.install, c.commandLine), c.expected);
    }
}

// The item parser's errors reach the caller unchanged: an ERRORGENERATE value out of its range,
// and a wildcard source copied to the 32-bit system folder or to system32 written out.
TEST(PayloadCheck, AFaultyInstallLineIsTheItemParsersToReport) {
    EXPECT_THROW(Missing({L"ERRORGENERATE:99999", L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe"}), definition::ItemsError);
    EXPECT_THROW(Missing({L"\\lib\\*.dll<TO><SYSTEMFOLDER32BIT>"}), definition::ItemsError);
    EXPECT_THROW(Missing({L"\\lib\\*.dll<TO>C:\\Windows\\system32"}), definition::ItemsError);
}

}  // namespace
