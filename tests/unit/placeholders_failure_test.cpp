// A failure while the placeholders are replaced ends the run with exit code 4.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "session/placeholders.h"
#include "fileio_test_support.h"
#include "placeholder_fake_values.h"
#include "session/session.h"

namespace {

class FailingValues : public placeholder_test::FakeValues {
public:
    std::wstring SpecialFolder(int) override {
        throw base::RuntimeError(76, L"Setup", L"Path not found");
    }
};

// Decodes the file as little-endian UTF-16 after skipping its first two bytes, then splits it at
// each CRLF.
std::vector<std::wstring> ReportLines(const std::wstring& path) {
    const fileio::Bytes bytes = fileio_test::ReadRaw(path);
    std::wstring text;
    // The condition i + 1 < size drops a lone trailing byte, so a file of odd length loses its
    // last byte instead of reading past the end.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)  // after the byte-order mark
        text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    std::vector<std::wstring> lines;
    // A line is taken only when a CRLF follows it, so any text after the last CRLF never becomes a
    // line.
    for (std::size_t at = 0, end; (end = text.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// A silent run reports the failure in three places: the thrown SetupExit, the session's ExitCode,
// and the pending message. It also writes kvxreturnerror.dat in the temp folder, whose four
// CRLF-ended lines are the message without its error code followed by three empty lines.
TEST(PlaceholdersFailure, SilentRunReportsTheCorrectFoldersError) {
    fileio_test::TempFolder temp;
    session::Session s;
    s.RunMode = definition::RunMode::Silent;
    s.TempFolder = temp.path();
    // The second line holds a special-folder placeholder, so FailingValues::SpecialFolder throws
    // during its replacement.
    s.definition.lines = {L"<TEMPFOLDER>\\a", L"<&H1A>\\b"};
    FailingValues values;
    // If no SetupExit escapes, code stays 0 and the first expectation fails.
    int code = 0;
    try {
        session::ReplacePlaceholders(s, 0, values);
    } catch (const base::SetupExit& exit) {
        code = exit.code;
    }
    EXPECT_EQ(code, 4);
    EXPECT_EQ(s.ExitCode, 4);
    EXPECT_EQ(s.PendingMessage,
              L"Setup Error: An error occurred while working with the folders on your computer "
              L"(correctfolders error).  Error Code: 76");
    EXPECT_EQ(ReportLines(temp / L"kvxreturnerror.dat"),
              (std::vector<std::wstring>{L"An error occurred while working with the folders on your "
                                         L"computer (correctfolders error).",
                                         L"", L"", L""}));
}

// Index 1 selects upgradeFileLines, so the definition lines keep their placeholder and the upgrade
// line keeps its <TO> marker while its folder is filled in.
TEST(PlaceholdersFailure, UpgradeFileLinesAreTheSecondList) {
    session::Session s;
    s.TempFolder = L"C:\\Temp";
    s.definition.lines = {L"<TEMPFOLDER>\\a"};
    s.definition.upgradeFileLines = {L"<TEMPFOLDER>\\u<TO>x"};
    placeholder_test::FakeValues values;
    session::ReplacePlaceholders(s, 1, values);
    EXPECT_EQ(s.definition.lines[0], L"<TEMPFOLDER>\\a");
    EXPECT_EQ(s.definition.upgradeFileLines[0], L"C:\\Temp\\u<TO>x");
}

}  // namespace
