// Checker programs: the package author's own programs that look for a
// component and report through two files in the temporary folder.
#include <algorithm>

#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"
#include "machine/program_launch.h"
#include "machine/command_text.h"
#include "prerequisites/prerequisite_checks.h"
#include "prerequisites/requirement_commands.h"

namespace prerequisites {

namespace {

constexpr wchar_t kFailureReport[] = L"kvxsetup-ret1.dat";
constexpr wchar_t kDetailReport[] = L"kvxsetup-ret2.dat";

// Splits on \n, drops a trailing \r from each line and then the trailing empty lines, so "a\n"
// gives just "a". A read that throws gives no lines.
std::vector<std::wstring> ReportLines(RequirementContext& c, const std::wstring& path) {
    std::vector<std::wstring> lines;
    try {
        const std::wstring text = c.files.GetContents(path, -1).text;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) end = text.size();
            std::wstring line = text.substr(start, end - start);
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            lines.push_back(std::move(line));
            start = end + 1;
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
    } catch (const base::RuntimeError&) {
        // An unreadable report still tells that the checks failed.
    }
    return lines;
}

// A missing line reads as empty, so a short report leaves fields empty.
std::wstring LineOr(const std::vector<std::wstring>& lines, std::size_t n) {
    return n < lines.size() ? base::TrimmedCopy(lines[n]) : std::wstring();
}

// Each case-insensitive "office version: " adds the following word, up to a space, tab, comma or
// semicolon, once per text ignoring case; "Office version: 14, office version: 15" adds 14 and 15.
void NoteOfficeVersions(RequirementContext& c, const std::vector<std::wstring>& lines) {
    constexpr std::wstring_view kLabel = L"office version: ";
    for (const std::wstring& line : lines) {
        for (std::size_t at = base::FindNoCase(line, kLabel); at != std::wstring::npos;
             at = base::FindNoCase(line, kLabel, at + 1)) {
            std::wstring_view rest = std::wstring_view(line).substr(at + kLabel.size());
            const std::wstring word(rest.substr(0, rest.find_first_of(L" \t,;")));
            if (word.empty()) continue;
            const bool known = std::any_of(c.state.OfficeVersionsFound.begin(), c.state.OfficeVersionsFound.end(),
                                           [&](const std::wstring& v) { return base::EqualsNoCase(v, word); });
            if (!known) c.state.OfficeVersionsFound.push_back(word);
        }
    }
}

}  // namespace

bool RunCheckerProgram(RequirementContext& c, machine::ProgramLauncher& launcher, definition::CustomPrerequisite& block, const std::wstring& command,
                       bool first, ResultLines lines) {
    const std::wstring failureReport = base::JoinPath(c.folders.temp, kFailureReport);
    const std::wstring detailReport = base::JoinPath(c.folders.temp, kDetailReport);
    // A report left by an earlier run that was interrupted must not speak
    // for this checker.
    base::DeleteFileQuietly(failureReport);
    base::DeleteFileQuietly(detailReport);

    // The command is made absolute against the setup folder before being split into program and
    // arguments.
    const machine::SplitCommandText split = machine::SplitCommand(machine::AbsoluteCommand(command, c.folders.setup));
    machine::LaunchRequest request;
    request.program = split.program;
    request.arguments = split.arguments;
    const machine::LaunchResult result = RunInProgramFolder(c, launcher, request);
    if (!result.started) {
        AddLine(lines, L"Failed RunCheckEXE: '" + command + L"'. Could not run this program.");
        return false;
    }
    // The DWORD exit code is read as signed, so 0xFFFFFFFF is logged as -1.
    std::int32_t exitCode = static_cast<std::int32_t>(result.exitCode);
    const bool officeChecker = block.SpecialFlag == 2 || block.SpecialFlag == 3;
    const bool failed = base::FileExistsPlain(failureReport);
    const std::vector<std::wstring> failure = failed ? ReportLines(c, failureReport) : std::vector<std::wstring>{};
    if (officeChecker && base::FileExistsPlain(detailReport)) {
        const std::vector<std::wstring> detail = ReportLines(c, detailReport);
        if (!LineOr(detail, 0).empty()) c.state.CheckerAccessFolder = LineOr(detail, 0);
        if (!LineOr(detail, 1).empty()) c.state.CheckerAccessBits = LineOr(detail, 1);
        for (std::size_t n = 2; n < detail.size(); ++n) AddLine(lines, detail[n]);
        if (failed) NoteOfficeVersions(c, detail);
    }
    // Both reports are deleted once read, so the next checker starts without them.
    base::DeleteFileQuietly(failureReport);
    base::DeleteFileQuietly(detailReport);

    // Only the first run stores its results on the block; later runs only log.
    if (first) {
        if (officeChecker && failed) {
            block.CheckerAccessVersion = LineOr(failure, 1);
            block.ServicePackOffice = LineOr(failure, 2);
            block.ServicePackLevel = LineOr(failure, 3);
            block.ServicePackPage = LineOr(failure, 4);
            const auto expected = base::ParseInteger(LineOr(failure, 5));
            if (exitCode == 0 && expected && *expected != 0) {
                exitCode = static_cast<std::int32_t>(*expected);
                AddLine(lines, L"Unusual situation: The exit code returned from the Access checker doesn't match the "
                               L"expected exit code based on the temp log. Expected exit code was " +
                                   std::to_wstring(exitCode) + L", but 0 was returned. Proceeding based on expected "
                                   L"exit code.");
            }
        }
        block.CheckerExitCode = exitCode;
    }
    const std::wstring code = L" [Exit Code: " + std::to_wstring(exitCode) + L"]";
    // Success depends only on the failure report being absent, not on the exit code.
    if (!failed) {
        AddLine(lines, L"Success on RunCheckEXE: '" + command + L"'. It reported that its checks passed." + code);
        return true;
    }
    std::wstring line = L"Failed RunCheckEXE: '" + command + L"'. It reported that its checks failed. Specific "
                        L"reason: " + LineOr(failure, 0) + code;
    if (officeChecker) line += L" [IU/WEB Access Ver: " + LineOr(failure, 1) + L"]";
    AddLine(lines, line);
    return false;
}

}  // namespace prerequisites
