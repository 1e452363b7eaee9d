/*
 * Checks FindSections, which maps each section to the 1-based numbers of its start and end lines,
 * finding tags in any case anywhere on a line, with later occurrences overriding earlier ones and
 * 0 where a tag is absent. A definition without both tags of <PROGRAMINFO> and both of <INSTALL>
 * makes it throw the Program-box DefinitionError with exit code 2.
 */
#include <gtest/gtest.h>

#include "definition/definition_errors.h"
#include "definition/sections.h"

namespace {

using definition::DefinitionLines;
using definition::FindSections;
using definition::Section;

TEST(Sections, BoundsOfEveryTagTheLastOccurrenceWinning) {
    const DefinitionLines lines = {
        L"<PROGRAMINFO>",         // 1
        L"NAME:x",                // 2
        L" </programinfo> ",      // 3
        L"<GUI>",                 // 4
        L"MSGONSTARTUP:Hello",    // 5
        L"/ENDMSGONSTARTUP",      // 6
        L"</GUI>",                // 7
        L"<UNINSTALLREGISTRY>",   // 8
        L"</UNINSTALLREGISTRY>",  // 9
        L"x <install> y",         // 10: a tag anywhere on its line, in any case
        L"</Install>",            // 11
        L"<GUI>",                 // 12: a later start tag overrides
        // 13-15: after letters that begin a tag as well ("<P", "MM", "/E").
        L"<PROGRAMFOLDER>\\a<TO>x<miscellaneous>",
        L"mmsgonfolderchange:Hi",
        L"x/e/endmsgonfolderchange",
    };
    const auto s = FindSections(lines);
    EXPECT_EQ(s[Section::ProgramInfo].start, 1);
    EXPECT_EQ(s[Section::ProgramInfo].end, 3);
    // The second <GUI> moves the start to 12 while the end stays at 7, so a start may lie after
    // its end.
    EXPECT_EQ(s[Section::Gui].start, 12);
    EXPECT_EQ(s[Section::Gui].end, 7);
    EXPECT_EQ(s[Section::MsgOnStartup].start, 5);
    EXPECT_EQ(s[Section::MsgOnStartup].end, 6);
    // "<UNINSTALLREGISTRY>" is not "<REGISTRY>", nor "</INSTALL>" "<INSTALL>".
    EXPECT_EQ(s[Section::UninstallRegistry].start, 8);
    // 0 here means no <REGISTRY> tag was found.
    EXPECT_EQ(s[Section::Registry].start, 0);
    EXPECT_EQ(s[Section::Install].start, 10);
    EXPECT_EQ(s[Section::Install].end, 11);
    EXPECT_EQ(s[Section::Miscellaneous].start, 13);
    // Start 13 but no end tag anywhere, so the section does not count as existing.
    EXPECT_FALSE(s[Section::Miscellaneous].Exists());
    // "MSGONFOLDERCHANGE:" is found after the extra "m", and its end tag after "x/e".
    EXPECT_EQ(s[Section::MsgOnFolderChange].start, 14);
    EXPECT_EQ(s[Section::MsgOnFolderChange].end, 15);
}

TEST(Sections, MissingProgramInfoOrInstallEndsTheRun) {
    // Each case misses at least one of the four tags: the start or end of <PROGRAMINFO> or of
    // <INSTALL>.
    const DefinitionLines cases[] = {
        {L"<INSTALL>", L"</INSTALL>"},
        {L"<PROGRAMINFO>", L"</PROGRAMINFO>"},
        {L"<PROGRAMINFO>", L"<INSTALL>", L"</INSTALL>"},
        {L"<PROGRAMINFO>", L"</PROGRAMINFO>", L"<INSTALL>"},
        {L"<PROGRAMINFO>", L"</PROGRAMINFO>", L"</INSTALL>"},
    };
    for (const auto& lines : cases) {
        try {
            FindSections(lines);
            // Reached only when FindSections threw nothing.
            ADD_FAILURE() << "accepted " << lines.size() << " lines";
        } catch (const definition::DefinitionError& e) {
            EXPECT_EQ(e.message,
                      L"Setup Error: The Setup definition file is missing the <PROGRAMINFO> "
                      L"and/or <INSTALL> sections.  Setup aborted.");
            EXPECT_EQ(e.exitCode, 2);
            EXPECT_EQ(e.box, definition::ErrorBox::Program);
        }
    }
}

}  // namespace
