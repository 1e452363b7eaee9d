/*
 * Parses the uninstaller's argument string into an UninstallerCommand. The clean-up switch and the
 * permission-tool argument each stand alone and return at once. Otherwise an optional definition
 * path, quoted or not, is taken first, and /PROCREG: and the other switches are then read from
 * what follows.
 */
#include "records/uninstall_reading.h"

#include "base/text.h"
#include "records/companions.h"

namespace records {

namespace {

constexpr std::wstring_view kCleanupSwitch = L"/KVXCLEANUP:";

// Removes every double quote after trimming, not only the outer pair.
std::wstring Unquoted(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : base::Trim(text))
        if (c != L'"') out += c;
    return out;
}

// Quoted words, or words up to a blank.
std::vector<std::wstring> Words(std::wstring_view text) {
    // An unclosed quote takes the rest of the text as one word. For example, 12 "C:\a b\x.exe"
    // C:\t gives "12", "C:\a b\x.exe" and "C:\t".
    std::vector<std::wstring> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == L' ') ++i;
        if (i >= text.size()) break;
        std::size_t end;
        if (text[i] == L'"') {
            end = text.find(L'"', i + 1);
            words.emplace_back(text.substr(i + 1, end == std::wstring_view::npos ? end : end - i - 1));
            i = end == std::wstring_view::npos ? text.size() : end + 1;
        } else {
            end = text.find(L' ', i);
            words.emplace_back(text.substr(i, end == std::wstring_view::npos ? end : end - i));
            i = end == std::wstring_view::npos ? text.size() : end;
        }
    }
    return words;
}

}  // namespace

UninstallerCommand ParseUninstallerCommand(std::wstring_view arguments) {
    UninstallerCommand c;
    std::wstring_view rest = base::Trim(arguments);
    if (base::StartsWithNoCase(rest, kCleanupSwitch)) {
        std::vector<std::wstring> words = Words(rest.substr(kCleanupSwitch.size()));
        if (!words.empty()) {
            // A first word that is not a number gives process 0. Every later word is a path to
            // delete.
            c.cleanupAfterProcess = static_cast<unsigned long>(base::ParseInteger(words[0]).value_or(0));
            c.cleanupPaths.assign(words.begin() + 1, words.end());
        }
        return c;
    }
    if (base::EqualsNoCase(rest, kUninstallerGetSetAclArgument)) {
        c.placePermissionTool = true;
        return c;
    }
    if (!rest.empty() && rest.front() == L'"') {
        const std::size_t close = rest.find(L'"', 1);
        // Without a closing quote, the whole rest becomes the path and no switches are read.
        c.definitionPath = std::wstring(rest.substr(1, close == std::wstring_view::npos ? close : close - 1));
        rest = close == std::wstring_view::npos ? std::wstring_view{} : rest.substr(close + 1);
    } else if (!rest.empty() && rest.front() != L'/') {
        // Unquoted (the older form): the path may hold blanks, the switches
        // begin with " /".
        const std::size_t switches = rest.find(L" /");
        c.definitionPath = base::TrimmedCopy(rest.substr(0, switches));
        rest = switches == std::wstring_view::npos ? std::wstring_view{} : rest.substr(switches);
    }
    // Everything after /PROCREG: to the end is the folder, so any switch written after it becomes
    // part of the folder. Cutting rest there keeps the folder text out of the checks below.
    const std::size_t procReg = base::FindNoCase(rest, L"/PROCREG:");
    if (procReg != std::wstring_view::npos) {
        c.procRegFolder = Unquoted(rest.substr(procReg + 9));
        rest = rest.substr(0, procReg);
    }
    // These are plain case-insensitive substring tests, so each switch is found anywhere in the
    // remaining text.
    c.automatic = base::ContainsNoCase(rest, L"/AUTO");
    c.noQuestions = base::ContainsNoCase(rest, L"/NS");
    c.keepRegistry = base::ContainsNoCase(rest, L"/NR");
    return c;
}

}  // namespace records
