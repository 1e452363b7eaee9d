/*
 * Checks ChooseDefinitionSource, which picks a definition file, a resource or none from five
 * flags, and DiagnosticDumps, which for the /DATDIAG and /DATDIAG2 switches gives the dump files
 * of the definition text before and after its conditions are processed.
 */
#include <gtest/gtest.h>

#include "definition/definition_source.h"
#include "definition/definition_text.h"

namespace {

using definition::ChooseDefinitionSource;
using definition::DefinitionSource;

TEST(DefinitionSource, ChoiceBetweenFileAndResource) {
    struct Case {
        bool file, resource, flag, builder, ps;
        DefinitionSource source;
    };
    constexpr auto F = DefinitionSource::File;
    constexpr auto R = DefinitionSource::Resource;
    constexpr auto N = DefinitionSource::None;
    // Both present: any of flag, builder or ps selects the file, none of them the resource. Only
    // the file: flag or builder is needed. Only the resource: used unless ps is set. Neither:
    // always None.
    const Case cases[] = {
        // both present: a package under construction reads the file
        {true, true, false, false, false, R},
        {true, true, true, false, false, F},
        {true, true, false, true, false, F},
        {true, true, false, false, true, F},
        // only the file: accepted only while under construction
        {true, false, false, false, false, N},
        {true, false, true, false, false, F},
        {true, false, false, true, false, F},
        {true, false, false, false, true, N},
        // only the resource: the patch stub must bring its file
        {false, true, false, false, false, R},
        {false, true, true, true, false, R},
        {false, true, false, false, true, N},
        {false, false, true, true, false, N},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseDefinitionSource({c.file, c.resource, c.flag, c.builder, c.ps}), c.source)
            << c.file << c.resource << c.flag << c.builder << c.ps;
    }
}

TEST(DefinitionDumps, DatDiag2WritesBothFiles) {
    definition::ParseContext context;
    context.commandLine = L"/SILENT /DATDIAG2";
    // No OS matches, so processing drops the IFCONDITION block.
    context.osMatches = [](std::wstring_view) { return false; };
    const auto text = definition::PrepareDefinitionText(
        L"a\nIFCONDITION: OS-XP\nb\n/IFCONDITION\nc", context);

    // The switches are read from the first argument, not from context.commandLine.
    EXPECT_TRUE(definition::DiagnosticDumps(L"/SILENT", text).empty());

    // A lowercase switch still matches; the unprocessed text is dumped with CR LF after every
    // line, the last one included.
    const auto one = definition::DiagnosticDumps(L"/datdiag", text);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_STREQ(one[0].fileName, L"KVXset-noenc.dat");
    EXPECT_EQ(one[0].text, L"a\r\nIFCONDITION: OS-XP\r\nb\r\n/IFCONDITION\r\nc\r\n");

    const auto both = definition::DiagnosticDumps(L"/DATDIAG2", text);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_STREQ(both[0].fileName, L"KVXset-noenc.dat");
    EXPECT_STREQ(both[1].fileName, L"KVXset-noenc-afterprocessing.dat");
    // Processing removed both condition lines and the b between them.
    EXPECT_EQ(both[1].text, L"a\r\nc\r\n");
}

}  // namespace
