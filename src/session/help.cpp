/*
 * Builds the command-line help from a fixed table of lines and shows it in an information message
 * box with an OK button.
 */
#include "session/help.h"

#include <windows.h>

namespace session {

std::wstring HelpText() {
    static const wchar_t* const lines[] = {
        L"KVX Setup installer engine - a package made with the KVX Setup authoring tool",
        L"",
        L"Command-line switches:",
        L"/PASSIVE - Perform passive install (just notice stating it's installing)",
        L"/SILENT or /QUIET - Perform fully silent install",
        L"/NORESTART - For passive/silent installs, never auto restart the computer",
        L"/NOAUTORUN - For passive/silent installs, do not auto run program at end of install",
        L"/D=\"some path\" - For non-patch installs, specifies a different default installation folder",
        L"/SHOWLOG - Keep log file and show when installer closes",
        L"/ALLUSERS - Change all shortcuts to be for all users on the computer",
        L"/CURRENTUSER - Change all shortcuts to be for the current user only",
        L"/SRN - Do not create a system restore point before install",
        L"/SRY - Attempt to create a system restore point before install",
        L"/BYPASSCHECKS - Bypass most prerequisite checks",
        L"/NOERRORFILE - Ignore all file-related errors",
        L"/LANGFORCE:languagename - Specifies a language to use for display if available/able (i.e. /LANGFORCE:english)",
        L"/DIAG - Create and show a diagnostic log",
    };
    std::wstring text;
    for (const wchar_t* line : lines) {
        // The separator goes before every line but the first, so the text has no trailing line
        // break. An empty table entry still adds its separator and so leaves a blank line, as
        // after the first entry.
        if (!text.empty()) text += L"\r\n";
        text += line;
    }
    return text;
}

// The box has no owner window and is brought to the foreground, so it can appear before any
// program window exists.
void ShowHelp() {
    ::MessageBoxW(nullptr, HelpText().c_str(), L"Installer Command-Line Help",
                  MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace session
