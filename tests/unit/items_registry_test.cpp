/*
 * Parses registry sections through the items fixture and checks each statement that comes out.
 * Install lines are split into create-key, delete-key, delete-value and set-key-value lists. Each
 * RegistryStatement carries the key, value name, data, type, condition, data file and line, view,
 * keep flag and the trimmed source text. A malformed set-key-value statement adds a shown message
 * and is dropped, while the uninstall registry section only keeps statement text. Each test builds
 * a fresh ItemsDefinition, adds lines with a section call and then calls Parse.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "items_fixture.h"

namespace {

using definition::InstallItems;
using definition::kNotGivenMark;
using definition::RegistryStatement;
using items_test::ItemsDefinition;

enum class Kind { CreateKey, DeleteKey, DeleteValue, SetKeyValue };

// Maps a Kind to the list that collects it; any value other than the first three falls to the
// set-key-value list.
const std::vector<RegistryStatement>& ListOf(const InstallItems& items, Kind kind) {
    switch (kind) {
        case Kind::CreateKey: return items.CreateKeyStatements;
        case Kind::DeleteKey: return items.DeleteKeyStatements;
        case Kind::DeleteValue: return items.DeleteValueStatements;
        default: return items.SetKeyValueStatements;
    }
}

// The total over all four lists, so a test can prove that a line produced exactly one statement
// and nothing in any other list.
std::size_t StatementCount(const InstallItems& items) {
    return items.CreateKeyStatements.size() + items.DeleteKeyStatements.size() +
           items.DeleteValueStatements.size() + items.SetKeyValueStatements.size();
}

// One row of the grammar table: the expected fields for a single line, with dataLine 1 in every
// row that has no line-number clause and view 0 where no bitness marker is given.
struct StatementCase {
    const wchar_t* line;
    Kind kind;
    const wchar_t* key;
    const wchar_t* valueName;
    const wchar_t* data;
    const wchar_t* type;
    const wchar_t* condition;
    const wchar_t* dataFile;
    int dataLine, view;
    bool keep;
};

// A condition that was not given reads back as kNotGivenMark rather than as an empty string, so
// rows without <IF> expect this mark.
const wchar_t* const kNone = kNotGivenMark;

TEST(ItemsRegistry, StatementGrammar) {
    // The rows show markers read in any letter case ([32bit], <value>, (Default), dword) and the
    // blanks around every part trimmed. A value name of (Default) becomes empty, a missing type
    // becomes STRING and a given type is upper-cased. <USING> and <LINENUM> fill DataFile and
    // DataLine.
    const StatementCase cases[] = {
        {L"CREATEKEY:HKEY_CURRENT_USER\\Software\\A", Kind::CreateKey,
         L"HKEY_CURRENT_USER\\Software\\A", L"", L"", L"", kNone, L"", 1, 0, false},
        {L"  DeleteKey: [KEEP] [64BIT]HKEY_LOCAL_MACHINE\\Software\\A ", Kind::DeleteKey,
         L"HKEY_LOCAL_MACHINE\\Software\\A", L"", L"", L"", kNone, L"", 1, 64, true},
        {L"CREATEKEY:[32bit]HKLM\\X", Kind::CreateKey, L"HKLM\\X", L"", L"", L"", kNone, L"", 1, 32,
         false},
        // "[KEEP]" counts only in front of the view marker.
        {L"CREATEKEY:[64BIT][KEEP]HKLM\\X", Kind::CreateKey, L"[KEEP]HKLM\\X", L"", L"", L"", kNone,
         L"", 1, 64, false},
        {L"DELETEVALUE:HKEY_CURRENT_USER\\Software\\A <VALUE> Name", Kind::DeleteValue,
         L"HKEY_CURRENT_USER\\Software\\A", L"Name", L"", L"", kNone, L"", 1, 0, false},
        {L"DELETEVALUE:[KEEP]HKCU\\A<value>(Default)", Kind::DeleteValue, L"HKCU\\A", L"", L"", L"",
         kNone, L"", 1, 0, true},
        {L"SETKEYVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Hello<VALUE>InstallFolder<TO><PROGRAMFOLDER>",
         Kind::SetKeyValue, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Hello", L"InstallFolder",
         L"<PROGRAMFOLDER>", L"STRING", kNone, L"", 1, 0, false},
        {L"SETKEYVALUE:HKCU\\A<VALUE>v<TO>", Kind::SetKeyValue, L"HKCU\\A", L"v", L"", L"STRING",
         kNone, L"", 1, 0, false},
        {L"SETKEYVALUE:HKCU\\A<VALUE>(DEFAULT)<TO>x", Kind::SetKeyValue, L"HKCU\\A", L"", L"x",
         L"STRING", kNone, L"", 1, 0, false},
        {L"SETKEYVALUE: [KEEP] [32BIT] HKCU\\A <VALUE> v <TO> d ", Kind::SetKeyValue, L"HKCU\\A",
         L"v", L"d", L"STRING", kNone, L"", 1, 32, true},
        {L"SETKEYVALUE:HKCU\\A<VALUE>n<TO>5<TYPE>dword", Kind::SetKeyValue, L"HKCU\\A", L"n", L"5",
         L"DWORD", kNone, L"", 1, 0, false},
        {L"SETKEYVALUE:HKCU\\A<VALUE>n<TO>5<TYPE>dword<IF><NOTEXIST>", Kind::SetKeyValue,
         L"HKCU\\A", L"n", L"5", L"DWORD", L"<NOTEXIST>", L"", 1, 0, false},
        {L"SETKEYVALUE:HKCU\\A<VALUE>n<TO>new<IF>old", Kind::SetKeyValue, L"HKCU\\A", L"n", L"new",
         L"STRING", L"old", L"", 1, 0, false},
        // "<IF>" before "<TYPE>": the data runs to "<TYPE>" and the type stays STRING.
        {L"SETKEYVALUE:HKCU\\A<VALUE>n<TO>new<IF>old<TYPE>DWORD", Kind::SetKeyValue, L"HKCU\\A",
         L"n", L"new<IF>old", L"STRING", L"old<TYPE>DWORD", L"", 1, 0, false},
        {L"SETKEYVALUE:HKCU\\A<VALUE>n<TO>x<IF><EXIST><USING>C:\\d.txt<LINENUM>3",
         Kind::SetKeyValue, L"HKCU\\A", L"n", L"x", L"STRING", L"<EXIST>", L"C:\\d.txt", 3, 0,
         false},
        // The data-file clause never becomes part of the data or the type.
        {L"SETKEYVALUE:HKCU\\A<VALUE>n<TO>x<USING>C:\\d.txt", Kind::SetKeyValue, L"HKCU\\A", L"n",
         L"x", L"STRING", kNone, L"C:\\d.txt", 1, 0, false},
        {L"SETKEYVALUE:HKCU\\A<VALUE>n<TO>7<TYPE>DWORD<USING>C:\\d.txt<LINENUM> 2",
         Kind::SetKeyValue, L"HKCU\\A", L"n", L"7", L"DWORD", kNone, L"C:\\d.txt", 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        ItemsDefinition d;
        const auto items = d.Registry({c.line}).Parse();
        ASSERT_EQ(StatementCount(items), 1u);
        const auto& list = ListOf(items, c.kind);
        ASSERT_EQ(list.size(), 1u);
        const RegistryStatement& s = list[0];
        EXPECT_EQ(s.Key, c.key);
        EXPECT_EQ(s.ValueName, c.valueName);
        EXPECT_EQ(s.Data, c.data);
        // Type, condition and data-file fields are checked only for set-key-value rows; the other
        // kinds are not expected to fill them.
        if (c.kind == Kind::SetKeyValue) {
            EXPECT_EQ(s.Type, c.type);
            EXPECT_EQ(s.Condition, c.condition);
            EXPECT_EQ(s.DataFile, c.dataFile);
            EXPECT_EQ(s.DataLine, c.dataLine);
        }
        // Text holds the whole source line trimmed, markers included, not just the key.
        EXPECT_EQ(s.Text, base::TrimmedCopy(c.line));
        EXPECT_EQ(s.View, c.view);
        EXPECT_EQ(s.Keep, c.keep);
        // None of these well-formed lines may raise a message.
        EXPECT_TRUE(d.shownMessages.empty());
    }
}

// A delete-value statement with no <VALUE> marker is dropped without a message, unlike an
// incomplete set-key-value statement.
TEST(ItemsRegistry, DeleteValueWithoutValueMarkerIsIgnoredQuietly) {
    ItemsDefinition d;
    const auto items = d.Registry({L"DELETEVALUE:HKCU\\A"}).Parse();
    EXPECT_EQ(StatementCount(items), 0u);
    EXPECT_TRUE(d.shownMessages.empty());
}

TEST(ItemsRegistry, ALineMayHoldSeveralStatements) {
    ItemsDefinition d;
    // The first key runs to the end of the line and swallows the second keyword, yet that keyword
    // is still found and parsed on its own, so one line gives two statements.
    const auto items = d.Registry({L"CREATEKEY:HKCU\\New DELETEKEY:HKCU\\Old"}).Parse();
    ASSERT_EQ(items.CreateKeyStatements.size(), 1u);
    ASSERT_EQ(items.DeleteKeyStatements.size(), 1u);
    EXPECT_EQ(items.CreateKeyStatements[0].Key, L"HKCU\\New DELETEKEY:HKCU\\Old");
    EXPECT_EQ(items.DeleteKeyStatements[0].Key, L"HKCU\\Old");
}

TEST(ItemsRegistry, IncompleteSetKeyValueIsReportedAndSkipped) {
    // The exact text shown for each rejected set-key-value line; one copy is expected per bad
    // line.
    const wchar_t* const kMessage =
        L"Install Error: One of the registry statements does not have a <VALUE> statement or does "
        L"not have a <TO> statement. Both of these are required. If you want to set the value "
        L"data of a value to nothing, then leave the text after the <TO> statement blank. "
        L"Installation will now continue.";
    ItemsDefinition d;
    // Each of the first four lines lacks a marker or has one out of place. The third is rejected
    // although a complete pair follows the key, because its <TO> comes before the keyword. The two
    // good lines after them are still parsed, so a rejection skips only its own statement.
    const auto items =
        d.Registry({
                       L"SETKEYVALUE:HKCU\\A<VALUE>v",             // no <TO>
                       L"SETKEYVALUE:HKCU\\A<TO>x",                // no <VALUE>
                       L"<TO>x SETKEYVALUE:HKCU\\A<VALUE>v<TO>y",  // <TO> before the key
                       L"SETKEYVALUE:HKCU\\A<TO>x<VALUE>v",        // <TO> before <VALUE>
                       L"CREATEKEY:HKCU\\B",
                       L"SETKEYVALUE:HKCU\\C<VALUE>v<TO>z",
                   })
            .Parse();
    EXPECT_EQ(d.shownMessages, std::vector<std::wstring>(4, kMessage));
    ASSERT_EQ(items.CreateKeyStatements.size(), 1u);
    ASSERT_EQ(items.SetKeyValueStatements.size(), 1u);
    EXPECT_EQ(items.SetKeyValueStatements[0].Key, L"HKCU\\C");
}

TEST(ItemsRegistry, OnlyTheFirstFiftyKeptStatementsKeepTheirChanges) {
    std::vector<std::wstring> lines;
    // This line asks to keep but is dropped, and the final count shows that a dropped statement
    // takes none of the fifty places.
    lines.push_back(L"SETKEYVALUE:[KEEP]HKCU\\Bad<VALUE>v");  // dropped: does not count
    // 25 rounds add 25 kept create-key and 25 kept set-key-value statements, exactly 50 kept ones;
    // the plain create-key lines never count.
    for (int i = 0; i < 25; ++i) {
        lines.push_back(L"CREATEKEY:[KEEP]HKCU\\K" + std::to_wstring(i));
        lines.push_back(L"CREATEKEY:HKCU\\Plain" + std::to_wstring(i));
        lines.push_back(L"SETKEYVALUE:[KEEP][64BIT]HKCU\\S" + std::to_wstring(i) +
                        L"<VALUE>v<TO>d");
    }
    // The 51st and 52nd keep requests come too late: they are still parsed with their keys and
    // views, but Keep is cleared.
    lines.push_back(L"DELETEKEY:[KEEP][64BIT]HKCU\\Late");
    lines.push_back(L"DELETEVALUE:[KEEP]HKCU\\Late<VALUE>v");

    ItemsDefinition d;
    const auto items = d.Registry(lines).Parse();
    int kept = 0;
    for (const auto& s : items.CreateKeyStatements) kept += s.Keep;
    for (const auto& s : items.SetKeyValueStatements) kept += s.Keep;
    EXPECT_EQ(kept, 50);
    ASSERT_EQ(items.DeleteKeyStatements.size(), 1u);
    EXPECT_FALSE(items.DeleteKeyStatements[0].Keep);  // the 51st
    EXPECT_EQ(items.DeleteKeyStatements[0].Key, L"HKCU\\Late");
    EXPECT_EQ(items.DeleteKeyStatements[0].View, 64);
    ASSERT_EQ(items.DeleteValueStatements.size(), 1u);
    EXPECT_FALSE(items.DeleteValueStatements[0].Keep);
}

TEST(ItemsUninstallRegistry, StatementsAreTakenFromTheirKeyToTheEnd) {
    ItemsDefinition d;
    // Each uninstall registry entry is the text from a statement keyword, found in any letter
    // case, to the end of the line, trimmed; text in front of it such as "note" is dropped. Lines
    // without a keyword and empty lines give nothing.
    const auto items = d.UninstallRegistry({
                                               L"  DELETEKEY:[32BIT]HKCU\\A  ",
                                               L"note SETKEYVALUE:HKCU\\A<VALUE>v<TO>d",
                                               L"deletevalue:hkcu\\a<value>x",
                                               L"CREATEKEY:HKCU\\A DELETEKEY:HKCU\\B",
                                               L"something else",
                                               L"",
                                           })
                           .Parse();
    // The line with two keywords gives two entries, with the DELETEKEY one listed before the
    // CREATEKEY one, so within a line the entries follow the keyword rather than its position.
    EXPECT_EQ(
        items.UninstallRegistryLines,
        (std::vector<std::wstring>{L"DELETEKEY:[32BIT]HKCU\\A", L"SETKEYVALUE:HKCU\\A<VALUE>v<TO>d",
                                   L"deletevalue:hkcu\\a<value>x", L"DELETEKEY:HKCU\\B",
                                   L"CREATEKEY:HKCU\\A DELETEKEY:HKCU\\B"}));
    // Nothing from the uninstall section reaches the install statement lists.
    EXPECT_EQ(StatementCount(items), 0u);
}

}  // namespace
