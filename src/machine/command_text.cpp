/*
 * Takes apart command texts as a definition writes them. ProgramPartOf ends the program at the
 * earliest of four executable extensions. AbsoluteCommand puts a relative command under the setup
 * folder, and SplitCommand separates program from arguments by a closing quote or by
 * ProgramPartOf. IsExecutable tests a path for the same four extensions.
 */
#include "machine/command_text.h"

#include "base/text.h"

namespace machine {

std::wstring ProgramPartOf(std::wstring_view command) {
    // Positions found in the upper-cased copy are used to cut the original command, so the search
    // ignores case.
    const std::wstring upper = base::UpperCase(command);
    std::size_t end = std::wstring::npos;
    for (const wchar_t* extension : {L".EXE", L".COM", L".BAT", L".PIF"}) {
        const std::size_t at = upper.find(extension);
        // The earliest extension wins: in "A.BAT.EXE x" the .BAT at 1 ends the program at 5,
        // giving "A.BAT".
        if (at != std::wstring::npos && (end == std::wstring::npos || at + 4 < end)) end = at + 4;
    }
    if (end == std::wstring::npos) return {};
    std::wstring program(command.substr(0, end));
    // The cut falls just after the extension, so a quoted program such as "\"C:\\x.exe\" /q" gives
    // "\"C:\\x.exe" here, and dropping the leading quote leaves C:\x.exe.
    if (!program.empty() && program.front() == L'"') program.erase(0, 1);
    return program;
}

std::wstring AbsoluteCommand(std::wstring_view command, std::wstring_view setupFolder) {
    std::wstring text(base::Trim(command));
    // A single leading backslash marks a path under the setup folder, so "\setup\x.exe" becomes
    // "setup\x.exe"; two backslashes are a network path and stay.
    if (text.size() >= 2 && text[0] == L'\\' && text[1] != L'\\') text.erase(0, 1);
    const bool quoted = !text.empty() && text[0] == L'"';
    const std::wstring_view path = quoted ? std::wstring_view(text).substr(1) : std::wstring_view(text);
    const bool absolute = (path.size() >= 2 && path[1] == L':') || base::StartsWithNoCase(path, L"\\\\") ||
                          path.find(L"://") != std::wstring_view::npos ||
                          base::StartsWithNoCase(path, L"WWW.");
    if (absolute || path.empty()) return text;
    const std::wstring prefix = base::JoinPath(setupFolder, L"");
    // A quoted command keeps its quote in front of the prefix, so the quote still opens the whole
    // path.
    return quoted ? L"\"" + prefix + std::wstring(path) : prefix + text;
}

SplitCommandText SplitCommand(std::wstring_view command) {
    const std::wstring_view text = base::Trim(command);
    if (!text.empty() && text.front() == L'"') {
        const std::size_t close = text.find(L'"', 1);
        // Without a closing quote, the text falls through to the extension search.
        if (close != std::wstring_view::npos)
            return {std::wstring(text.substr(1, close - 1)), base::TrimmedCopy(text.substr(close + 1))};
    }
    const std::wstring program = ProgramPartOf(text);
    // With no extension, the whole text is the program, as for a document or a web address.
    if (program.empty()) return {std::wstring(text), L""};
    // "tool.exe /q" gives program "tool.exe" and arguments "/q".
    return {program, base::TrimmedCopy(text.substr(program.size()))};
}

bool IsExecutable(const std::wstring& path) {
    const std::wstring upper = base::UpperCase(path);
    // The extension may stand anywhere in the path, not only at its end.
    for (const wchar_t* extension : {L".EXE", L".COM", L".BAT", L".PIF"})
        if (upper.find(extension) != std::wstring::npos) return true;
    return false;
}

}  // namespace machine
