// Stage 1 of the placeholders: the folder, date, account, special-folder,
// registry and environment placeholders of the definition lines, replaced
// before the second settings pass so that the install items are built from
// real paths.  The grammar is pure; whatever it needs from the running
// system comes through PlaceholderValues, so the real run and the tests
// differ only in that object.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace definition {

// What a placeholder becomes when the folder it names cannot be found.
inline constexpr wchar_t kFolderNotFound[] = L"<FOLDERNOTFOUND>";

enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot, Users };

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The running system as stage 1 sees it.
class PlaceholderValues {
public:
    virtual ~PlaceholderValues() = default;

    // The folder made for "<TEMPFOLDERDESIGNATED>", created when first
    // asked for; empty when none could be made.
    virtual std::wstring DesignatedTempFolder() = 0;
    virtual LocalTime Now() = 0;
    // The time as the user's settings write a short date and a time.
    virtual std::wstring DateText(const LocalTime& time) = 0;
    virtual std::wstring TimeText(const LocalTime& time) = 0;
    // Account names as domain\user: the process's and the logged-on user's.
    virtual std::wstring CurrentUser() = 0;
    virtual std::wstring LoggedOnUser() = 0;
    // A shell special folder by its CSIDL number; empty when the system has none.
    virtual std::wstring SpecialFolder(int csidl) = 0;
    virtual bool FolderExists(const std::wstring& folder) = 0;
    // The current user can create files in the folder.
    virtual bool CanCreateFiles(const std::wstring& folder) = 0;
    // A value's data as text in the run's registry view; nothing when it
    // cannot be read.
    virtual std::optional<std::wstring> ReadRegistry(RegistryRoot root, const std::wstring& key,
                                                     const std::wstring& valueName) = 0;
    // An environment variable of the user the installation is for; empty
    // when not set.
    virtual std::wstring Environment(const std::wstring& name) = 0;
};

// The session's folders (without trailing backslashes) and the settings
// that change what a placeholder becomes.
struct PlaceholderInputs {
    std::wstring WindowsFolder, SystemFolder, SystemFolder32, SetupFolder, TempFolder, FontsFolder,
        ProgramFilesFolder, CommonFilesFolder;
    // A standard user's own install (ALLOWNONADMIN:1, not an administrator):
    // shortcut lines get the per-user twin of all-users special folders...
    bool StandardUserInstall = false;
    // ...and, unless NABYPASSCHECKS: is on, a special folder the user cannot
    // write marks the definition as needing an administrator.
    bool NaBypassChecks = false;
    bool FontNonAdmin = false;  // folders inside the fonts folder count as writable
    int OsMajor = 0;            // before Windows 6 "PUBLIC" reads "ALLUSERSPROFILE"
};

// Replaces the stage-1 placeholders in every line.  Lines between
// <PREREQUISITES> and <MISCELLANEOUS> and their end tags may use
// administrators' folders freely; any other line that does sets
// needsAdminFolders.
void ReplaceStageOne(std::vector<std::wstring>& lines, const PlaceholderInputs& inputs,
                     PlaceholderValues& values, bool& needsAdminFolders);

// One line; `settingsSection` tells whether it lies inside <PREREQUISITES>
// or <MISCELLANEOUS>.
std::wstring ReplaceStageOneInLine(std::wstring line, bool settingsSection,
                                   const PlaceholderInputs& inputs, PlaceholderValues& values,
                                   bool& needsAdminFolders);

// The "<&H" hex ">" special-folder codes of one line (step of stage 1).
void ReplaceSpecialFolderCodes(std::wstring& line, bool settingsSection,
                               const PlaceholderInputs& inputs, PlaceholderValues& values,
                               bool& needsAdminFolders);

// The number of a special-folder code written "&H" and hex digits ("&H1A");
// nothing for any other text.
std::optional<int> SpecialFolderCode(std::wstring_view code);

// The folder of a special-folder code when the system gives none for it;
// empty for codes without a fall-back.
std::wstring SpecialFolderFallback(int code, const PlaceholderInputs& inputs,
                                   PlaceholderValues& values);

// The candidate for "<TEMPFOLDERDESIGNATED>": tempFolder + "\KVXTF1-" + n
// for the smallest n from 1 to 3000 whose folder does not exist yet; empty
// when all are taken.
template <typename Exists>
std::wstring DesignatedTempCandidate(const std::wstring& tempFolder, Exists&& exists) {
    for (int n = 1; n <= 3000; ++n) {
        std::wstring candidate = tempFolder + L"\\KVXTF1-" + std::to_wstring(n);
        if (!exists(candidate)) return candidate;
    }
    return {};
}

}  // namespace definition
