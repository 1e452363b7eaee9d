/*
 * Checks that SplitDefinitionLines turns definition text into the same lines for LF and CRLF
 * endings, keeping blank lines, padding and any CR not directly before an LF. Also checks that
 * FindSections still closes a section whose closing tag ends the text without a line end.
 */
#include <gtest/gtest.h>

#include "definition/definition_lines.h"
#include "definition/sections.h"

namespace {

using definition::DefinitionLines;
using definition::SplitDefinitionLines;

struct SplitCase {
    const wchar_t* text;
    DefinitionLines lines;
};

TEST(DefinitionLines, SplitGivesTheLinesAsWritten) {
    const SplitCase cases[] = {
        {L"", {}},
        {L"a\r\nbc\r\n", {L"a", L"bc"}},
        {L"a\nbc\n", {L"a", L"bc"}},
        {L"a\r\nbc", {L"a", L"bc"}},  // last line without a line end
        {L"a\nbc", {L"a", L"bc"}},
        {L"\n\nx\n", {L"", L"", L"x"}},
        {L"a\r\r\nb", {L"a\r", L"b"}},  // only the CR of the line end goes
        {L"  padded  \n", {L"  padded  "}},
        {L"x\n\r\n", {L"x", L""}},
    };
    // A trailing line end adds no empty line. "x\n\r\n" gives two lines because the CR belongs to
    // the second line end.
    for (const auto& c : cases) EXPECT_EQ(SplitDefinitionLines(c.text), c.lines) << c.text;
}

TEST(DefinitionLines, LfOnlyAndCrLfFilesGiveTheSameLines) {
    const wchar_t* lf =
        L"<PROGRAMINFO>\nNAME:Tool\nVERSION:2.1\n</PROGRAMINFO>\n<INSTALL>\nfile.exe\n</INSTALL>";
    const wchar_t* crlf =
        L"<PROGRAMINFO>\r\nNAME:Tool\r\nVERSION:2.1\r\n</PROGRAMINFO>\r\n<INSTALL>\r\nfile.exe\r\n"
        L"</INSTALL>\r\n";
    const auto lines = SplitDefinitionLines(lf);
    EXPECT_EQ(lines, SplitDefinitionLines(crlf));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], L"NAME:Tool");
    // The closing tag without a line end still closes the section.
    const auto sections = definition::FindSections(lines);
    // The text has seven lines, so an <INSTALL> closed by the last line ends at 7.
    EXPECT_EQ(sections[definition::Section::Install].end, 7);
}

}  // namespace
