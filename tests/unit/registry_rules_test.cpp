// The registry statements' rules without a registry: hives, key levels,
// conditions, data lines and the undo lines the uninstaller reads.
#include <gtest/gtest.h>

#include "engine/registry_rules.h"
#include "journal/stored_forms.h"

namespace {

using namespace engine;

// Exercises the registry-statement helpers as plain text functions that never touch a registry:
// hive splitting, key levels, DWORD text, numbered data lines, value conditions and undo lines.
// Each table pairs an input with its expected result and prints the input on failure. Hive names
// match in any letter case and are returned in upper case. HKEY_LOCAL_MACHINE is searched for
// before the other hives, so in the nested case it wins even though HKEY_CURRENT_USER comes first.
// A path naming no hive is taken whole as a subkey of HKEY_LOCAL_MACHINE, with an empty hive name.
TEST(RegistryRules, SplitsTheFirstHiveNamedAnywhereInThePath) {
    struct Case {
        const wchar_t* path;
        Hive hive;
        const wchar_t* name;
        const wchar_t* subkey;
    } cases[] = {
        {L"HKEY_CURRENT_USER\\Software\\A", Hive::CurrentUser, L"HKEY_CURRENT_USER", L"Software\\A"},
        {L"hkey_local_machine\\SOFTWARE", Hive::LocalMachine, L"HKEY_LOCAL_MACHINE", L"SOFTWARE"},
        {L"HKEY_CLASSES_ROOT\\.xyz", Hive::ClassesRoot, L"HKEY_CLASSES_ROOT", L".xyz"},
        {L"HKEY_USERS\\.DEFAULT\\X", Hive::Users, L"HKEY_USERS", L".DEFAULT\\X"},
        {L"HKEY_CURRENT_USER", Hive::CurrentUser, L"HKEY_CURRENT_USER", L""},
        // No hive named: all of it below HKEY_LOCAL_MACHINE.
        {L"SOFTWARE\\Vendor", Hive::LocalMachine, L"", L"SOFTWARE\\Vendor"},
        // Tested in order: HKEY_LOCAL_MACHINE is looked for first.
        {L"HKEY_CURRENT_USER\\HKEY_LOCAL_MACHINE\\X", Hive::LocalMachine, L"HKEY_LOCAL_MACHINE", L"X"},
    };
    for (const Case& c : cases) {
        const HiveSplit split = SplitHive(c.path);
        EXPECT_EQ(split.hive, c.hive) << c.path;
        EXPECT_EQ(split.hiveName, c.name) << c.path;
        EXPECT_EQ(split.subkey, c.subkey) << c.path;
    }
}

TEST(RegistryRules, KeyLevelsAndLastName) {
    // Every prefix that ends at a backslash is listed, shallowest first, ending with the full
    // path.
    EXPECT_EQ(KeyLevels(L"Software\\A\\B"), (std::vector<std::wstring>{L"Software", L"Software\\A", L"Software\\A\\B"}));
    EXPECT_EQ(KeyLevels(L"Top"), (std::vector<std::wstring>{L"Top"}));
    EXPECT_EQ(SplitLastName(L"Software\\A\\B"), (std::pair<std::wstring, std::wstring>{L"Software\\A", L"B"}));
    // A single name has an empty parent.
    EXPECT_EQ(SplitLastName(L"Top"), (std::pair<std::wstring, std::wstring>{L"", L"Top"}));
}

TEST(RegistryRules, DwordTextsInRange) {
    // Surrounding blanks are trimmed, and -1 reads as 0xFFFFFFFF. A value above 32 bits, trailing
    // text or empty text gives an empty result.
    EXPECT_EQ(ParseDword(L"5"), 5u);
    EXPECT_EQ(ParseDword(L" 4294967295 "), 0xFFFFFFFFu);
    EXPECT_EQ(ParseDword(L"-1"), 0xFFFFFFFFu);
    EXPECT_FALSE(ParseDword(L"4294967296"));
    EXPECT_FALSE(ParseDword(L"12abc"));
    EXPECT_FALSE(ParseDword(L""));
}

TEST(RegistryRules, DataLineIsTheNumberedLineTrimmed) {
    const std::wstring text = L"first\r\n  second \nthird\r\r\nlast";
    EXPECT_EQ(DataLine(text, 1), L"first");
    EXPECT_EQ(DataLine(text, 2), L"second");
    EXPECT_EQ(DataLine(text, 3), L"third");
    EXPECT_EQ(DataLine(text, 4), L"");  // the lone CR ended an empty line
    EXPECT_EQ(DataLine(text, 5), L"last");
    EXPECT_FALSE(DataLine(text, 6));
    EXPECT_FALSE(DataLine(L"one\r\n", 2)) << "a final line end starts no new line";
    EXPECT_FALSE(DataLine(L"", 1));
    EXPECT_FALSE(DataLine(L"x", 0));
}

// Text other than EXIST or NOTEXIST must appear inside the current value. Case is ignored when no
// old folder is known, or when the condition names the old folder directly or through UPGRADEPATH.
// A DWORD is compared as its decimal text, so condition 5 holds for 15.
TEST(RegistryRules, ConditionTable) {
    struct Case {
        const wchar_t* condition;
        bool isDword;
        const wchar_t* current;  // nullptr: the value is missing
        const wchar_t* oldFolder;
        bool holds;
    } cases[] = {
        {L"<NOTEXIST>", false, nullptr, L"", true},
        {L"<NOTEXIST>", false, L"x", L"", false},
        {L"<EXIST>", false, nullptr, L"", false},
        {L"<exist>", false, L"", L"", true},
        {L"abc", false, L"xabcx", L"", true},
        {L"abc", false, nullptr, L"", false},
        {L"ABC", false, L"xabcx", L"", true},  // no old installation: case ignored
        {L"ABC", false, L"xabcx", L"C:\\Old", false},  // an old one known: case counts
        {L"C:\\OLD\\bin", false, L"c:\\old\\bin", L"C:\\Old", true},  // names the old folder
        {L"<UPGRADEPATH>\\bin", false, L"c:\\old\\bin;x", L"C:\\Old", true},
        {L"5", true, L"5", L"", true},
        {L"5", true, L"15", L"", true},  // the decimal text holds it
        {L"5", true, L"7", L"", false},
        {L"<EXIST>", true, L"7", L"", true},
        {L"<NOTEXIST>", true, nullptr, L"", true},
    };
    for (const Case& c : cases) {
        // current starts empty, so a null entry in the table means the value is missing. An empty
        // string is a value that is present but empty, and EXIST accepts it.
        ConditionCheck check{c.condition, c.isDword, std::nullopt, c.oldFolder};
        if (c.current) check.current = c.current;
        EXPECT_EQ(EvaluateCondition(check).holds, c.holds)
            << testing::PrintToString(std::wstring(c.condition)) << " on "
            << testing::PrintToString(std::wstring(c.current ? c.current : L"(missing)"));
    }
    // A DWORD condition that is not a number fails and also sets badNumber.
    const ConditionResult bad = EvaluateCondition({L"five", true, std::wstring(L"5"), L""});
    EXPECT_FALSE(bad.holds);
    EXPECT_TRUE(bad.badNumber);
}

TEST(RegistryRules, UndoLinesCarryTheViewMarkerAndTheKeyAsWritten) {
    using namespace journal;
    // Each line is the action, then [32BIT] or [64BIT] from the view number, then the key exactly
    // as given. After that come VALUE with the name, TO with the data, and a DWORD TYPE only for
    // DWORD data. An empty name leaves VALUE directly before TO.
    EXPECT_EQ(UndoDeleteValue(32, L"HKEY_CURRENT_USER\\Software\\A", L"Name"),
              L"DELETEVALUE:[32BIT]HKEY_CURRENT_USER\\Software\\A<VALUE>Name");
    EXPECT_EQ(UndoSetValue(64, L"SOFTWARE\\A", L"", L"abc", false), L"SETKEYVALUE:[64BIT]SOFTWARE\\A<VALUE><TO>abc");
    EXPECT_EQ(UndoSetValue(32, L"HKEY_LOCAL_MACHINE\\S", L"N", L"5", true),
              L"SETKEYVALUE:[32BIT]HKEY_LOCAL_MACHINE\\S<VALUE>N<TO>5<TYPE>DWORD");
    EXPECT_EQ(UndoCreateKey(64, L"HKEY_USERS\\X"), L"CREATEKEY:[64BIT]HKEY_USERS\\X");
    EXPECT_EQ(UndoDeleteKey(32, L"HKEY_CURRENT_USER\\Software\\A"), L"DELETEKEY:[32BIT]HKEY_CURRENT_USER\\Software\\A");
}

}  // namespace
