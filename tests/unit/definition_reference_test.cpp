// The definition reference for package authors (docs/definition-reference.md)
// against the parser's own tables: every section has its heading, every key
// a section's parser knows is listed under it with an example that the
// parser reads as that key, and no key is listed that the parser ignores.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "definition/block_parsers.h"
#include "definition/key_line.h"
#include "definition/line_faults.h"
#include "definition/section_parsers.h"
#include "definition/sections.h"

namespace {

// Turns the Unix path in DEFINITION_REFERENCE_UNIX into a Z: drive path, each '/' becoming '\\',
// so /src/docs/ref.md is opened as Z:\src\docs\ref.md; a file that cannot be opened yields no
// text, and then every heading check below fails.
std::string ReadReference() {
    std::wstring path = L"Z:";
    for (const char c : std::string(DEFINITION_REFERENCE_UNIX)) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Casts each wide character to char on its own, which keeps the text only while it is ASCII, as
// tags and key names are here.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// One table row: key is the text of the first backticked cell, e.g. NAME:, and example the text of
// the next backticked cell.
struct KeyRow {
    std::string key;
    std::string example;
};

// "## `<GUI>` ... `</GUI>`" headings and the "| `KEY:` | `example` | ..." rows under each.
std::map<std::string, std::vector<KeyRow>> SectionsOf(const std::string& reference) {
    std::map<std::string, std::vector<KeyRow>> sections;
    std::istringstream lines(reference);
    std::string line, current;
    while (std::getline(lines, line)) {
        // Strips the CR that getline leaves on CR LF lines, which would otherwise end up in
        // headings, keys and examples.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A heading beginning "## `" opens a section keyed by everything after "## ", e.g.
        // "`<GUI>` ... `</GUI>`"; headings not beginning with a backtick leave the current section
        // unchanged.
        if (line.rfind("## `", 0) == 0) {
            current = line.substr(3);
            // Creates the entry even when no rows follow, so a heading with an empty table still
            // counts as present.
            sections[current];
            continue;
        }
        // Rows before the first such heading, and lines that are not "| `" table rows, are
        // skipped.
        if (current.empty() || line.rfind("| `", 0) != 0) continue;
        // For "| `NAME:` | `NAME:My App` |", keyEnd is 8 and the key is substr(3, 5) = NAME:;
        // exampleStart is 10, and the example runs from 13 up to the "` |" at 24, giving NAME:My
        // App.
        const std::size_t keyEnd = line.find('`', 3);
        const std::size_t exampleStart = line.find("| `", keyEnd);
        // A row without a second backticked cell is dropped.
        if (keyEnd == std::string::npos || exampleStart == std::string::npos) continue;
        // When no "` |" follows, exampleEnd is npos and substr keeps the rest of the line.
        const std::size_t exampleEnd = line.find("` |", exampleStart + 3);
        sections[current].push_back(
            {line.substr(3, keyEnd - 3), line.substr(exampleStart + 3, exampleEnd - exampleStart - 3)});
    }
    return sections;
}

// Builds a section's key in the form SectionsOf stores it, e.g. `<GUI>` ... `</GUI>`.
std::string Heading(const definition::SectionTag& tag) {
    std::ostringstream heading;
    heading << '`' << Narrow(tag.startTag) << "` ... `" << Narrow(tag.endTag) << '`';
    return heading.str();
}

TEST(DefinitionReference, EverySectionHasItsHeading) {
    const auto sections = SectionsOf(ReadReference());
    // Every entry of kSectionTags needs a heading, whether or not its section has a key table.
    for (const definition::SectionTag& tag : definition::kSectionTags)
        EXPECT_TRUE(sections.count(Heading(tag))) << "no heading \"## " << Heading(tag) << "\"";
}

TEST(DefinitionReference, ListsEveryKeyTheParserKnowsWithAnExampleItReads) {
    using definition::Section;
    const auto sections = SectionsOf(ReadReference());
    // Each section whose parser has a key-name table, paired with that table.
    const std::pair<Section, std::vector<std::wstring_view>> tables[] = {
        {Section::ProgramInfo, definition::detail::ProgramInfoKeyNames()},
        {Section::Prerequisites, definition::detail::PrerequisiteKeyNames()},
        {Section::Gui, definition::detail::GuiKeyNames()},
        {Section::Miscellaneous, definition::detail::MiscellaneousKeyNames()},
    };
    for (const auto& [section, keys] : tables) {
        // Indexes kSectionTags by the Section value, so this holds only while that array follows
        // the order of the enum.
        const std::string heading = Heading(definition::kSectionTags[static_cast<std::size_t>(section)]);
        SCOPED_TRACE(heading);
        const auto found = sections.find(heading);
        ASSERT_NE(found, sections.end());
        std::set<std::string> parserKeys;
        for (std::wstring_view key : keys) parserKeys.insert(Narrow(key));
        std::set<std::string> listed;
        for (const KeyRow& row : found->second) {
            listed.insert(row.key);
            // First direction: a listed key that the parser does not know fails here.
            EXPECT_TRUE(parserKeys.count(row.key)) << row.key << " is listed but the parser does not read it";
            const std::wstring example(row.example.begin(), row.example.end());
            const std::wstring key(row.key.begin(), row.key.end());
            // The example is read through the parser's own KeyLine, so it passes only if a
            // definition line holding it would be taken as this key at its start.
            EXPECT_TRUE(definition::KeyLine(example).Value(key, definition::KeyPlace::Start).has_value())
                << "the example of " << row.key << " does not begin with it: " << row.example;
        }
        // Second direction: each key the parser knows must appear in a row of this section.
        for (const std::string& key : parserKeys) EXPECT_TRUE(listed.count(key)) << key << " is not listed";
    }
}

// The blocks of <PREREQUISITES> and <MISCELLANEOUS> under their own headings.
TEST(DefinitionReference, ListsEveryKeyOfTheBlocksTheirReadersKnow) {
    const auto sections = SectionsOf(ReadReference());
    // Block headings are written out as literal keys; EXPECT_EQ on the two sets fails on a key
    // missing on either side, and examples are not checked here.
    const std::pair<std::string, std::vector<std::wstring>> blocks[] = {
        {"`CUSTOMPREREQUISITE:` ... `/CUSTOMPREREQUISITE`", definition::CustomPrerequisiteKeyNames()},
        {"`TASKSCHEDULERITEM:` ... `/TASKSCHEDULERITEM`", definition::TaskSchedulerItemKeyNames()},
        {"`ACLITEM:` ... `/ACLITEM`", definition::AclItemKeyNames()},
    };
    for (const auto& [heading, keys] : blocks) {
        SCOPED_TRACE(heading);
        const auto found = sections.find(heading);
        ASSERT_NE(found, sections.end());
        std::set<std::string> known, listed;
        for (const std::wstring& key : keys) known.insert(Narrow(key));
        for (const KeyRow& row : found->second) listed.insert(row.key);
        EXPECT_EQ(listed, known);
    }
}

// The markers and statement keys of the item sections: those the reference
// lists are the ones the package check (and Setup.exe's start-up) accepts.
TEST(DefinitionReference, ListsTheMarkersAndStatementsTheCheckAccepts) {
    using definition::Section;
    const auto sections = SectionsOf(ReadReference());
    // The item sections, whose rows are compared with the words ItemSectionWords gives.
    for (Section section : {Section::Install, Section::UpgradeFiles, Section::Links, Section::Registry,
                            Section::UninstallRegistry, Section::RunPrograms}) {
        const std::string heading = Heading(definition::kSectionTags[static_cast<std::size_t>(section)]);
        SCOPED_TRACE(heading);
        const auto found = sections.find(heading);
        ASSERT_NE(found, sections.end());
        std::set<std::string> known, listed;
        for (std::wstring_view word : definition::ItemSectionWords(section)) known.insert(Narrow(word));
        for (const KeyRow& row : found->second) {
            // Only markers written as <...> with at least one character inside, and keys ending in
            // ':', are compared; other rows of these tables are ignored.
            const bool marker = row.key.size() > 2 && row.key.front() == '<' && row.key.back() == '>';
            const bool key = !row.key.empty() && row.key.back() == ':';
            if (marker || key) listed.insert(row.key);
        }
        EXPECT_EQ(listed, known);
    }
}

}  // namespace
