/*
 * Tests the parsers for a definition's multi-line blocks and one-line items: custom prerequisites,
 * registry checks, task scheduler items, permission items, account rights and file type
 * associations. Whole-definition tests build text with Definition from two lists of lines, parse
 * it and inspect the resulting record; line-form tests call one item parser on a value and compare
 * each field. The cases fix the trimming, case and default rules the parsers apply.
 */
#include <gtest/gtest.h>

#include "definition/block_parsers.h"
#include "definition/line_items.h"
#include "definition_test_support.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace definition;
using definition_test::Definition;
using definition_test::Parse;

// Each block opens at CUSTOMPREREQUISITE: and closes at /CUSTOMPREREQUISITE; the second block
// shows that fields do not carry over from the first.
TEST(CustomPrerequisiteBlock, FillsTheRecordFromItsLines) {
    const auto s = Parse(Definition(
        {L"NAME:a"},
        {L"<PREREQUISITES>", L"NOINSTALLOS:XP", L"CUSTOMPREREQUISITE: Access Runtime 2016",
         L"SPECIALFLAG:3", L"NOINSTALLOS: VISTA,7 ", L"MODETOUSE:1",
         L"RUNCHECKEXE:checker.exe /q", L"REQUIRES: Other", L"  file: <SYSTEMFOLDER>\\a.dll",
         L"IUFILE:setup.exe", L"REGISTRYVIEW:2", L"SYSFOLDERMODE:0",
         L"REGISTRY:HKLM\\Software\\X<VALUE>Version<IF>>=16", L"ACTIONTOTAKE:2",
         L"IUNAME:acc", L"IUNAME64:acc64", L"IULONGERWAIT:1", L"RUNFILE:r.exe",
         L"RUNFILE64:r64.exe", L"RUNFILENOW:1", L"WEBPAGE:http://w.example",
         L"WEBPAGE64:http://w64.example", L"/CUSTOMPREREQUISITE", L"CUSTOMPREREQUISITE:Second",
         L"/CUSTOMPREREQUISITE", L"</PREREQUISITES>"}));
    // The block's own NOINSTALLOS: is not the program's.
    EXPECT_EQ(s.NoInstallOs, L"XP");
    // Keys before the first block stay with the program, keys inside it go to the record, and
    // values are trimmed, so NOINSTALLOS: VISTA,7 gives VISTA,7.
    ASSERT_EQ(s.CustomPrerequisites.size(), 2u);
    const auto& r = s.CustomPrerequisites[0];
    EXPECT_EQ(r.Name, L"Access Runtime 2016");
    EXPECT_EQ(r.SpecialFlag, 3);
    EXPECT_EQ(r.NoInstallOs, L"VISTA,7");
    EXPECT_EQ(r.ModeToUse, 1);
    // RUNCHECKEXE:, REQUIRES: and FILE: gather into lists, and neither the key's case nor leading
    // blanks on the line matter, as the indented file: line shows.
    EXPECT_EQ(r.RunCheckExe, std::vector<std::wstring>{L"checker.exe /q"});
    EXPECT_EQ(r.Requires, std::vector<std::wstring>{L"Other"});
    // "IUFILE:" holds "FILE:" but not at the start of the line.
    EXPECT_EQ(r.Files, std::vector<std::wstring>{L"<SYSTEMFOLDER>\\a.dll"});
    EXPECT_EQ(r.IuFile, L"setup.exe");
    EXPECT_EQ(r.RegistryView, 2);
    EXPECT_EQ(r.SysFolderMode, 0);
    // Only the key is checked here; the REGISTRY: forms are covered in the next test.
    ASSERT_EQ(r.RegistryChecks.size(), 1u);
    EXPECT_EQ(r.RegistryChecks[0].Key, L"HKLM\\Software\\X");
    EXPECT_EQ(r.ActionToTake, 2);
    EXPECT_EQ(r.IuName, L"acc");
    EXPECT_EQ(r.IuName64, L"acc64");
    EXPECT_TRUE(r.IuLongerWait);
    EXPECT_EQ(r.RunFile, L"r.exe");
    EXPECT_EQ(r.RunFile64, L"r64.exe");
    EXPECT_TRUE(r.RunFileNow);
    EXPECT_EQ(r.WebPage, L"http://w.example");
    EXPECT_EQ(r.WebPage64, L"http://w64.example");

    const auto& second = s.CustomPrerequisites[1];
    EXPECT_EQ(second.Name, L"Second");
    // A block without SYSFOLDERMODE: gets 1; the first block's 0 came from its own line.
    EXPECT_EQ(second.SysFolderMode, 1);
    EXPECT_TRUE(second.Files.empty());
}

// ParseRegistryCheck splits on <VALUE>, <TYPE> and <IF> in any case and keeps the blanks around
// the key, the value name and the condition, so a key with a leading blank stays as written.
TEST(CustomPrerequisiteBlock, RegistryLineForms) {
    struct Case {
        const wchar_t* value;
        const wchar_t* key;
        std::optional<std::wstring> valueName;
        const wchar_t* type;
        std::optional<std::wstring> expected;
    };
    // From the rows: without <VALUE> there is no value name and the type is empty, with it the
    // type defaults to STRING; (default) in any case, even with a blank after it, means the
    // unnamed value, given as an empty name; the condition is absent without <IF> and taken as
    // written after it, <EXISTS> included.
    const Case cases[] = {
        {L" HKLM\\Software\\X", L" HKLM\\Software\\X", std::nullopt, L"", std::nullopt},
        {L"HKLM\\X<VALUE>Ver", L"HKLM\\X", L"Ver", L"STRING", std::nullopt},
        {L"HKLM\\X <value> Ver <type>DWORD<if> >5 ", L"HKLM\\X ", L" Ver ", L"DWORD", L" >5 "},
        {L"HKLM\\X<VALUE>(default)<IF>1", L"HKLM\\X", L"", L"STRING", L"1"},
        {L"HKLM\\X<VALUE>(Default) <TYPE>STRING", L"HKLM\\X", L"", L"STRING", std::nullopt},
        {L"HKLM\\X<VALUE><IF><EXISTS>", L"HKLM\\X", L"", L"STRING", L"<EXISTS>"},
    };
    for (const auto& c : cases) {
        const RegistryCheck check = ParseRegistryCheck(c.value);
        EXPECT_EQ(check.Key, c.key) << c.value;
        EXPECT_EQ(check.ValueName, c.valueName) << c.value;
        EXPECT_EQ(check.Type, c.type) << c.value;
        EXPECT_EQ(check.ExpectedValue, c.expected) << c.value;
    }
}

// A TASKSCHEDULERITEM: value, trimmed, names the item, and each line up to /TASKSCHEDULERITEM is
// kept trimmed, with CRLF after each, as the item's Definition text.
TEST(TaskSchedulerBlock, DefinitionAndTargets) {
    const auto s = Parse(Definition(
        {L"NAME:a"},
        {L"<MISCELLANEOUS>", L"TASKSCHEDULERITEM: CREATE ", L"  TASKNAME: Nightly  ",
         L"APPLIESTO: NonAdmin", L"NADOWHERE: admin", L"/TASKSCHEDULERITEM",
         L"TASKSCHEDULERITEM:", L"TASKNAME:x", L"/TASKSCHEDULERITEM", L"REBOOT:2",
         L"</MISCELLANEOUS>"}));
    ASSERT_EQ(s.TaskItems.size(), 2u);
    EXPECT_EQ(s.TaskItems[0].Name, L"CREATE");
    EXPECT_EQ(s.TaskItems[0].Definition,
              L"TASKNAME: Nightly\r\nAPPLIESTO: NonAdmin\r\nNADOWHERE: admin\r\n");
    // APPLIESTO: and NADOWHERE: are turned into codes as well as kept in the text, and an item
    // without APPLIESTO: gets kTaskAll.
    EXPECT_EQ(s.TaskItems[0].AppliesTo, kTaskNonAdmin);
    EXPECT_EQ(s.TaskItems[0].NaDoWhere, kTaskAdmin);
    EXPECT_EQ(s.TaskItems[1].Name, L"");
    EXPECT_EQ(s.TaskItems[1].AppliesTo, kTaskAll);
    EXPECT_EQ(s.Reboot, 2);  // the scan goes on after the blocks
}

// TaskAppliesTo takes the text and the current code. Words and digits are matched within the text,
// so ALL ADMIN gives 1, NONADMIN 1 gives 1 and an unknown word keeps the 0 passed in.
TEST(TaskSchedulerBlock, AppliesToAndNaDoWhereCodes) {
    const std::pair<const wchar_t*, int> appliesTo[] = {
        {L"ALL", 0},       {L"0", 0},           {L"ADMIN", 1},     {L"1", 1},
        {L"NONADMIN", 2},  {L"NON-ADMIN", 2},   {L"2", 2},         {L"ALL ADMIN", 1},
        {L"NONADMIN 1", 1}, {L"OTHER", 0},
    };
    for (const auto& [text, code] : appliesTo) EXPECT_EQ(TaskAppliesTo(text, 0), code) << text;
    // A value already 2 is not turned into 1 by the "ADMIN" test.
    EXPECT_EQ(TaskAppliesTo(L"ADMIN", 2), 2);

    // TaskNaDoWhere is stricter: the rows accept ADMIN after a leading blank but give 0 for THE
    // ADMIN, and an unknown word keeps the passed 0.
    const std::pair<const wchar_t*, int> naDoWhere[] = {
        {L"NONADMIN", 2}, {L"NON-ADMIN", 2}, {L"2", 2},  {L"ADMIN", 1},
        {L" ADMIN", 1},   {L"1", 1},         {L"USER", 0}, {L"THE ADMIN", 0},
    };
    for (const auto& [text, code] : naDoWhere) EXPECT_EQ(TaskNaDoWhere(text, 0), code) << text;
}

// ACLITEM: opens a permission item named by its value, each ACL key fills one field, and /ACLITEM
// closes it.
TEST(AclBlock, FieldsFromTheSubKeys) {
    const auto s = Parse(Definition(
        {L"NAME:a"},
        {L"<MISCELLANEOUS>", L"ACLITEM: FILE/FOLDER", L"ACLWHEN: NOW", L"ACLAPPLIESTO:Users",
         L"ACLMODE:GRANT (ADD TO)", L"ACLPERMISSION:FULL", L"ACLOBJECT:<PROGRAMFOLDER>\\Data\\",
         L"ACLCUSTOMLINE:-on x", L"/ACLITEM", L"</MISCELLANEOUS>"}));
    ASSERT_EQ(s.PermissionItems.size(), 1u);
    const auto& item = s.PermissionItems[0];
    EXPECT_EQ(item.Name, L"FILE/FOLDER");
    EXPECT_EQ(item.When, L"NOW");
    EXPECT_EQ(item.AppliesTo, L"Users");
    EXPECT_EQ(item.Mode, L"GRANT (ADD TO)");
    EXPECT_EQ(item.Permission, L"FULL");
    // The object loses its trailing backslash, while the other values only lose the blank after
    // the colon.
    EXPECT_EQ(item.Object, L"<PROGRAMFOLDER>\\Data");
    EXPECT_EQ(item.CustomLine, L"-on x");
}

// ParseAccountRightLine splits on <TYPE>, <RIGHT> and <NOUNINSTALL> in any case and trims each
// part; ADD sets Add, while rem and ADD/REM leave it false, and text after <NOUNINSTALL> is
// ignored.
TEST(AccountRightLine, Forms) {
    struct Case {
        const wchar_t* value;
        const wchar_t* account;
        bool add;
        const wchar_t* rights;
        bool noUninstall;
    };
    const Case cases[] = {
        {L" Users <TYPE> ADD <RIGHT> SeServiceLogonRight ", L"Users", true,
         L"SeServiceLogonRight", false},
        {L"CURRENT USER<type>rem<right>SeBatchLogonRight<nouninstall>", L"CURRENT USER", false,
         L"SeBatchLogonRight", true},
        {L"Everyone<TYPE>ADD/REM<RIGHT>SeDebugPrivilege <NOUNINSTALL> x", L"Everyone", false,
         L"SeDebugPrivilege", true},
    };
    for (const auto& c : cases) {
        const auto item = ParseAccountRightLine(c.value);
        EXPECT_EQ(item.Account, c.account) << c.value;
        EXPECT_EQ(item.Add, c.add) << c.value;
        EXPECT_EQ(item.Rights, c.rights) << c.value;
        EXPECT_EQ(item.NoUninstall, c.noUninstall) << c.value;
    }
}

// An extension without a dot gets one in front, while one that holds a dot, as my.ext, stays;
// without <ICON> the icon is the program, and <USERCHOICE> sets UserChoice, with or without a
// blank before it.
TEST(FileTypeAssociationLine, Forms) {
    struct Case {
        const wchar_t* value;
        const wchar_t* extension;
        const wchar_t* program;
        const wchar_t* icon;
        bool userChoice;
    };
    const Case cases[] = {
        {L" abc <WITH> <PROGRAMFOLDER>\\app.exe ", L".abc", L"<PROGRAMFOLDER>\\app.exe",
         L"<PROGRAMFOLDER>\\app.exe", false},
        {L".abc<with>app.exe<icon>app.ico<userchoice>", L".abc", L"app.exe", L"app.ico", true},
        {L"abc<WITH>app.exe <USERCHOICE>", L".abc", L"app.exe", L"app.exe", true},
        {L"my.ext<WITH>app.exe", L"my.ext", L"app.exe", L"app.exe", false},
    };
    for (const auto& c : cases) {
        const auto item = ParseFileTypeAssociationLine(c.value);
        ASSERT_TRUE(item) << c.value;
        EXPECT_EQ(item->Extension, c.extension) << c.value;
        EXPECT_EQ(item->Program, c.program) << c.value;
        EXPECT_EQ(item->Icon, c.icon) << c.value;
        EXPECT_EQ(item->UserChoice, c.userChoice) << c.value;
    }
    // Without <WITH> the line gives no item at all.
    EXPECT_FALSE(ParseFileTypeAssociationLine(L"abc app.exe"));

    // In a definition the line without <WITH> is dropped and the two others count, one
    // <USERCHOICE> is enough to set AnyUserChoice, and MODIFYRIGHTS: lines feed AccountRights.
    const auto s = Parse(Definition(
        {L"NAME:a"}, {L"<MISCELLANEOUS>", L"FILETYPEASSOCIATE:abc", L"FILETYPEASSOCIATE:x<WITH>a.exe",
                      L"FILETYPEASSOCIATE:y<WITH>a.exe<USERCHOICE>",
                      L"MODIFYRIGHTS:Users<TYPE>ADD<RIGHT>SeServiceLogonRight",
                      L"</MISCELLANEOUS>"}));
    EXPECT_EQ(s.FileTypeAssociations.size(), 2u);
    EXPECT_TRUE(s.AnyUserChoice);
    EXPECT_EQ(s.AccountRights.size(), 1u);
}

}  // namespace
