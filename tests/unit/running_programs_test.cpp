/*
 * Checks the text helpers used before programs are launched. Commands are made absolute under the
 * setup folder unless they are already rooted, UNC or web addresses, and are then split into
 * program and arguments with quotes honoured. A manifest's requestedExecutionLevel is read without
 * regard to case, and patch names are matched against recorded lines.
 */
#include <gtest/gtest.h>

#include "engine/execution_level.h"
#include "engine/patch_record.h"
#include "engine/run_program_items.h"
#include "machine/command_text.h"

namespace {

// A leading backslash is taken as relative to the setup folder, not as the drive root, so both
// setup forms give the same result. In a quoted command the folder is placed inside the quotes.
TEST(RunningPrograms, CommandsAreMadeAbsoluteUnderTheSetupFolder) {
    struct Case {
        const wchar_t* command;
        const wchar_t* expected;
    } cases[] = {
        {L"setup\\tool.exe /q", L"C:\\Pkg\\setup\\tool.exe /q"},
        {L"\\setup\\tool.exe /q", L"C:\\Pkg\\setup\\tool.exe /q"},
        {L"\\\\server\\share\\x.exe", L"\\\\server\\share\\x.exe"},
        {L"C:\\Windows\\notepad.exe a.txt", L"C:\\Windows\\notepad.exe a.txt"},
        {L"\"sub dir\\t.exe\" -x", L"\"C:\\Pkg\\sub dir\\t.exe\" -x"},
        {L"http://example.invalid/page", L"http://example.invalid/page"},
    };
    for (const auto& c : cases) EXPECT_EQ(machine::AbsoluteCommand(c.command, L"C:\\Pkg"), c.expected) << c.command;
}

TEST(RunningPrograms, SplitsProgramFromArguments) {
    auto a = machine::SplitCommand(L"C:\\Pkg\\setup\\tool.exe /q /r");
    EXPECT_EQ(a.program, L"C:\\Pkg\\setup\\tool.exe");
    EXPECT_EQ(a.arguments, L"/q /r");
    auto b = machine::SplitCommand(L"\"C:\\Program Files\\A\\a.exe\" --go");
    EXPECT_EQ(b.program, L"C:\\Program Files\\A\\a.exe");
    EXPECT_EQ(b.arguments, L"--go");
    auto c = machine::SplitCommand(L"C:\\Docs\\readme.txt");
    EXPECT_EQ(c.program, L"C:\\Docs\\readme.txt");
    EXPECT_EQ(c.arguments, L"");
}

// The level attribute counts only inside the requestedExecutionLevel element, and a level on a
// later element is ignored. ProgramPartOf gives an empty result for a document such as readme.txt,
// and keeps "App.EXE" although its extension is upper case.
TEST(RunningPrograms, RequestedExecutionLevelFromManifestText) {
    EXPECT_EQ(engine::ExecutionLevelIn(L"<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"),
              L"requireAdministrator");
    EXPECT_EQ(engine::ExecutionLevelIn(L"<REQUESTEDEXECUTIONLEVEL LEVEL='asInvoker'>"), L"asInvoker");
    EXPECT_EQ(engine::ExecutionLevelIn(L"<x/><requestedExecutionLevel level=\"highestAvailable\"/>"), L"highestAvailable");
    EXPECT_EQ(engine::ExecutionLevelIn(L"<requestedExecutionLevel/><y level=\"requireAdministrator\"/>"), L"");
    EXPECT_EQ(engine::ExecutionLevelIn(L"<assembly/>"), L"");
    EXPECT_EQ(machine::ProgramPartOf(L"C:\\A\\App.EXE /x"), L"C:\\A\\App.EXE");
    EXPECT_EQ(machine::ProgramPartOf(L"\"C:\\A b\\run.bat\" x"), L"C:\\A b\\run.bat");
    EXPECT_EQ(machine::ProgramPartOf(L"C:\\A\\readme.txt"), L"");
}

TEST(RunningPrograms, PatchNamesAreRecordedIgnoringCaseAndBlanks) {
    const std::vector<std::wstring> lines = {L"Hello Patch 1/*\\ 1.1", L" second /*\\", L""};
    EXPECT_TRUE(engine::PatchNameRecorded(lines, L"hello patch 1"));
    EXPECT_TRUE(engine::PatchNameRecorded(lines, L"Second "));
    EXPECT_FALSE(engine::PatchNameRecorded(lines, L"Hello Patch"));
    EXPECT_FALSE(engine::PatchNameRecorded({}, L"x"));
}

}  // namespace
