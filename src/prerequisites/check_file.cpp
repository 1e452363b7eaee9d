// File conditions: a file that must exist, optionally with a version, in a
// given folder or in the 32-bit or 64-bit system folder.
#include "base/exit_codes.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/file_version.h"
#include "prerequisites/check_rules.h"
#include "prerequisites/prerequisite_checks.h"

namespace prerequisites {

namespace {

// Shown in a system box before the run ends with the redirection exit code; each names which
// switch of redirection failed.
constexpr wchar_t kCannotEnable[] =
    L"Error: This installer will not work on your computer. Reason: 64-bit filesystem redirection was needed but "
    L"could not be enabled on your computer.";
constexpr wchar_t kCannotDisable[] =
    L"Error: This installer will not work on your computer. Reason: 64-bit filesystem redirection could not be "
    L"disabled on your computer.";
constexpr wchar_t kCannotRedisable[] =
    L"Error: This installer will not work on your computer. Reason: 64-bit filesystem redirection could not be "
    L"re-disabled on your computer.";
constexpr wchar_t kCannotReenable[] =
    L"Error: This installer will not work on your computer. Reason: 64-bit filesystem redirection could not be "
    L"re-enabled on your computer.";

// Which system folder a condition looks at: the 64-bit one needs
// redirection off, the 32-bit one needs it on.
enum class View { AsFound, System64, System32 };

// Puts redirection into the wanted state and logs the new state. On 64-bit Windows a failed switch
// is reported and the run ends through notices.End. On 32-bit Windows it only logs, since there is
// nothing to switch.
void SwitchTo(RequirementContext& c, bool off, const wchar_t* failure, ResultLines lines) {
    if (c.redirection.off() == off) return;
    // 32-bit Windows has no redirection to switch.
    if (c.os.OsIs64Bit && !c.redirection.SetOff(off)) {
        c.notices.ReportInSystemBox(failure, L"Error", L"");
        c.notices.End(base::kExitRedirectionBroken);
    }
    AddLine(lines, off ? L"64-bit filesystem redirection is off." : L"64-bit filesystem redirection is on.");
}

// "folder\*text*rest": the last file matching folder\*rest whose name holds
// the text; the path unchanged when it is no such pattern.
std::wstring ResolveWildcard(const std::wstring& path) {
    // Worked: "C:\Dir\*abc*.dll" gives folder "C:\Dir", text "abc" and pattern "C:\Dir\*.dll".
    // With no match the path comes back unchanged and later fails as missing.
    const std::size_t star = path.find(L"\\*");
    if (star == std::wstring::npos) return path;
    const std::size_t second = path.find(L'*', star + 2);
    if (second == std::wstring::npos) return path;
    const std::wstring folder = path.substr(0, star);
    const std::wstring text = path.substr(star + 2, second - star - 2);
    const std::wstring pattern = folder + L"\\*" + path.substr(second + 1);
    WIN32_FIND_DATAW found{};
    base::FindHandle find(::FindFirstFileW(pattern.c_str(), &found));
    if (!find) return path;
    std::wstring chosen = path;
    do {
        // Directories are skipped; each later match overwrites the chosen one, so the order of
        // FindNextFileW decides which file is kept.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && base::ContainsNoCase(found.cFileName, text))
            chosen = folder + L"\\" + found.cFileName;
    } while (::FindNextFileW(find.get(), &found));
    return chosen;
}

// Ends the log sentence that follows the quoted version; passed picks "and" or "but".
std::wstring Expectation(Comparison comparison, bool passed, const FileCondition& c) {
    const std::wstring joint = passed ? L"' and needed to " : L"' but needed to ";
    switch (comparison) {
    case Comparison::AtLeast: return joint + L"have a version of at least '" + c.expected + L"'";
    case Comparison::AtMost: return joint + L"have a version of less than or equal to '" + c.expected + L"'";
    case Comparison::NotEqual: return joint + L"NOT have a version of '" + c.expected + L"'";
    case Comparison::Range:
        return joint + L"have a version of at least '" + c.expected + L"' and less than or equal to '" + c.upper +
               L"'";
    default: return joint + L"have a version of '" + c.expected + L"'";
    }
}

bool TryFile(const std::wstring& rawPath, const FileCondition& condition, ResultLines lines) {
    const std::wstring path = ResolveWildcard(rawPath);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A directory at the path counts as a missing file.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        AddLine(lines, L"Failed file check on '" + path + L"'. File could not be found / does not exist.");
        return false;
    }
    // With no comparison, existence alone passes; otherwise the file's version must be readable
    // and satisfy the condition.
    if (condition.comparison == Comparison::None) {
        AddLine(lines, L"Successful file check on '" + path + L"'. The file did exist.");
        return true;
    }
    const auto version = fileio::ReadFileVersion(path);
    if (!version) {
        AddLine(lines, L"Failed file check on '" + path + L"'. Could not get the file's version info.");
        return false;
    }
    const bool passed = VersionSatisfies(condition, *version);
    AddLine(lines, (passed ? L"Successful file check on '" : L"Failed file check on '") + path +
                       L"'. Its reported version was '" + *version + Expectation(condition.comparison, passed, condition));
    return passed;
}

bool TryInView(RequirementContext& c, const std::wstring& path, const FileCondition& condition, View view,
               ResultLines lines) {
    // The earlier state is restored after the test whatever view was used, so later checks find
    // redirection as before.
    const bool wasOff = c.redirection.off();
    if (view == View::System64) SwitchTo(c, true, kCannotDisable, lines);
    if (view == View::System32) SwitchTo(c, false, kCannotEnable, lines);
    const bool passed = TryFile(path, condition, lines);
    SwitchTo(c, wasOff, wasOff ? kCannotRedisable : kCannotReenable, lines);
    return passed;
}

}  // namespace

std::optional<bool> CheckFileCondition(RequirementContext& c, const definition::CustomPrerequisite& block,
                                       const std::wstring& line, ResultLines lines) {
    // The first placeholder kind found decides the view: 32BIT forces redirection on, 64BIT forces
    // it off on 64-bit Windows, and <SYSTEMFOLDER> or a path already inside the system folder
    // follows InstallAs64Bit.
    FileCondition condition = ParseFileCondition(line);
    std::wstring path = condition.path;
    const bool is64 = c.os.OsIs64Bit;
    View view = View::AsFound;
    bool systemFolder = true;
    // Only one placeholder kind is replaced, so a path holding both 32BIT and 64BIT placeholders
    // keeps the 64BIT text.
    if (base::ReplaceAllNoCase(path, L"<SYSTEMFOLDER32BIT>", c.folders.system) > 0) {
        view = View::System32;
    } else if (base::ContainsNoCase(path, L"<SYSTEMFOLDER64BIT>")) {
        // On 32-bit Windows a 64-bit placeholder is tested in the 32-bit folder only when
        // SysFolderMode is 1; otherwise the condition is skipped, which the caller sees as
        // nullopt.
        if (!is64 && block.SysFolderMode != 1) {
            AddLine(lines, L"This is a 32-bit OS which does not have a 64-bit system folder. This file condition "
                           L"will be ignored.");
            return std::nullopt;
        }
        if (!is64)
            AddLine(lines, L"This is a 32-bit OS which does not have a 64-bit system folder, but the 32-bit folder "
                           L"will be used to test this condition instead.");
        base::ReplaceAllNoCase(path, L"<SYSTEMFOLDER64BIT>", c.folders.system);
        view = is64 ? View::System64 : View::System32;
    } else if (base::ReplaceAllNoCase(path, L"<SYSTEMFOLDER>", c.folders.system) > 0 ||
               base::IsPathInside(path, c.folders.system)) {
        // The placeholder and a literal system-folder path both follow the install's bitness:
        // 64-bit only when installing as 64-bit on 64-bit Windows.
        view = c.settings.InstallAs64Bit && is64 ? View::System64 : View::System32;
    } else {
        systemFolder = false;
    }
    // The chosen folder is logged only on 64-bit Windows, where the two folders differ.
    if (systemFolder && is64)
        AddLine(lines, (view == View::System64 ? L"64-bit system folder will be used. (Line: "
                                               : L"32-bit system folder will be used. (Line: ") +
                           line + L")");
    if (TryInView(c, path, condition, view, lines)) return true;
    // The other view is tried only for system-folder paths on 64-bit Windows with SysFolderMode 1;
    // a failure in the 32-bit folder then retries in the 64-bit one, and the other way round.
    if (!(systemFolder && is64 && block.SysFolderMode == 1)) return false;
    const View other = view == View::System64 ? View::System32 : View::System64;
    AddLine(lines, other == View::System64 ? L"Attempting re-try of file condition in 64-bit system folder."
                                           : L"Attempting re-try of file condition in 32-bit system folder.");
    return TryInView(c, path, condition, other, lines);
}

}  // namespace prerequisites
