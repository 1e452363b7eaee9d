/*
 * Takes the raw command line apart for the start of the program. StripProgramPath removes the
 * program's own path and SplitCommandLine divides the remaining arguments at a named definition
 * file. Switch tests and the "/D=" reader then look at what is left. Every comparison ignores
 * case, and only blanks and tabs are trimmed.
 */
#include "definition/command_line.h"

#include "base/text.h"

namespace definition {

namespace {

constexpr std::wstring_view kDefinitionName = L"KVXSET.DAT";

std::wstring_view TrimAll(std::wstring_view text) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// An empty prefix never counts as removed.
std::wstring_view RemovePrefixNoCase(std::wstring_view text, std::wstring_view prefix, bool& removed) {
    removed = !prefix.empty() && base::StartsWithNoCase(text, prefix);
    return removed ? text.substr(prefix.size()) : text;
}

}  // namespace

std::wstring StripProgramPath(std::wstring_view raw, std::wstring_view exeFolder,
                              std::wstring_view exeName) {
    std::wstring_view rest = TrimAll(raw);
    // Windows hands over the program's path in many spellings: quoted, or
    // unquoted (then possibly with blanks in it), full or as it was typed.
    if (!rest.empty() && rest.front() == L'"') {
        std::size_t close = rest.find(L'"', 1);
        // With no closing quote the whole line counts as the program path and nothing is left.
        rest = close == std::wstring_view::npos ? std::wstring_view{} : rest.substr(close + 1);
        return std::wstring(TrimAll(rest));
    }
    const std::wstring fullPath = base::JoinPath(exeFolder, std::wstring(exeName) + L".exe");
    bool removed = false;
    std::wstring_view after = RemovePrefixNoCase(rest, fullPath, removed);
    // The full path must be followed by a blank or the end, so "...\Setup.exeX" is not cut to "X".
    if (removed && (after.empty() || after.front() == L' ' || after.front() == L'\t'))
        return std::wstring(TrimAll(after));

    std::size_t blank = rest.find_first_of(L" \t");
    std::wstring_view first = rest.substr(0, blank);
    const std::wstring withExe = std::wstring(exeName) + L".exe";
    // Example: exe name "setup" and "Setup.exe /BS" leave "/BS". An unquoted path with blanks that
    // failed the full-path test does not match here, and the line is returned whole.
    const bool isProgram = base::EqualsNoCase(first, exeName) || base::EqualsNoCase(first, withExe) ||
                           base::EndsWithNoCase(first, L"\\" + withExe) ||
                           base::EndsWithNoCase(first, L"\\" + std::wstring(exeName));
    if (!isProgram) return std::wstring(rest);
    return blank == std::wstring_view::npos ? std::wstring() : std::wstring(TrimAll(rest.substr(blank)));
}

CommandLineParts SplitCommandLine(std::wstring_view arguments, std::wstring_view exeFolder) {
    CommandLineParts parts;
    std::size_t at = base::FindNoCase(arguments, kDefinitionName);
    // Without the name, the files are taken from the program's own folder and all arguments stay
    // switches.
    if (at == std::wstring_view::npos) {
        parts.sourceFolder = exeFolder;
        parts.commandLine = arguments;
        return parts;
    }
    std::wstring_view before = TrimAll(arguments.substr(0, at));
    // A quoted path leaves its opening quote before the name and its closing
    // quote after it.
    if (!before.empty() && before.front() == L'"') before.remove_prefix(1);
    std::wstring_view after = arguments.substr(at + kDefinitionName.size());
    if (!after.empty() && after.front() == L'"') after.remove_prefix(1);
    // Example: "\"D:\Kit\KVXSET.DAT\" /BS" gives sourceFolder "D:\Kit" and commandLine "/BS".
    parts.sourceFolder = base::WithoutTrailingBackslash(TrimAll(before));
    parts.commandLine = TrimAll(after);
    parts.launcherFolder = exeFolder;
    parts.namedDefinition = true;
    return parts;
}

bool HasSwitch(std::wstring_view commandLine, std::wstring_view name) {
    return base::ContainsNoCase(commandLine, name);
}

bool StartedByBootstrapper(std::wstring_view commandLine) {
    return HasSwitch(commandLine, L"/BS") || HasSwitch(commandLine, L"/IBS");
}

bool IsDiagnosticRun(std::wstring_view commandLine) {
    // Exact match only: any other text alongside makes it an ordinary run.
    return base::EqualsNoCase(commandLine, L"/DIAG");
}

std::wstring InstallFolderValue(std::wstring_view commandLine) {
    constexpr std::wstring_view key = L"/D=";
    std::size_t at = base::FindNoCase(commandLine, key);
    if (at == std::wstring_view::npos) return {};
    std::wstring_view rest = commandLine.substr(at + key.size());
    // Quoted as /D="C:\x y" or, as scripts write it, "/D=C:\x y".
    const bool switchQuoted = at > 0 && commandLine[at - 1] == L'"';
    // Examples: /D="C:\x y" /BS and "/D=C:\x y" /BS both give "C:\x y".
    if (!rest.empty() && rest.front() == L'"') {
        rest.remove_prefix(1);
        return std::wstring(TrimAll(rest.substr(0, rest.find(L'"'))));
    }
    if (switchQuoted) return std::wstring(TrimAll(rest.substr(0, rest.find(L'"'))));
    // A quote is no part of a folder name: a stray one at the end goes.
    std::wstring value(TrimAll(rest.substr(0, rest.find(L'/'))));
    while (!value.empty() && value.back() == L'"') value = std::wstring(TrimAll(value.substr(0, value.size() - 1)));
    return value;
}

}  // namespace definition
