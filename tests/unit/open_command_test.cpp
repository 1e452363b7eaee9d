// The command a file type opens its documents with: an unquoted program path
// with blanks would let Windows start "C:\Program.exe" with the rest as
// arguments.
#include <gtest/gtest.h>

#include "engine/file_associations.h"

namespace {

TEST(OpenCommand, TheProgramPathIsQuotedUnlessTheAuthorDidIt) {
    const struct {
        const wchar_t* program;  // as the association line gives it, placeholders replaced
        const wchar_t* command;
    } cases[] = {
        {L"C:\\Program Files (x86)\\App\\app.exe", L"\"C:\\Program Files (x86)\\App\\app.exe\" \"%1\""},
        {L"C:\\App\\app.exe", L"\"C:\\App\\app.exe\" \"%1\""},
        {L"\"C:\\Program Files\\App\\app.exe\"", L"\"C:\\Program Files\\App\\app.exe\" \"%1\""},
        {L"\"C:\\Program Files\\App\\app.exe\" /view \"%1\"", L"\"C:\\Program Files\\App\\app.exe\" /view \"%1\""},
        // Arguments written by the author: the path ends with the program's name.
        {L"C:\\Program Files\\App\\app.exe /view \"%1\"", L"\"C:\\Program Files\\App\\app.exe\" /view \"%1\""},
        {L"C:\\Tools\\app.executables\\run.EXE %1", L"\"C:\\Tools\\app.executables\\run.EXE\" %1"},
        // Nothing that ends a program's name: left as the author wrote it.
        {L"rundll32 shell32.dll,OpenAs_RunDLL %1", L"rundll32 shell32.dll,OpenAs_RunDLL %1"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::OpenCommand(c.program), c.command) << testing::PrintToString(c.program);
}

}  // namespace
