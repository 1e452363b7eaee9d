// "<&H" hex ">": shell special folders by their CSIDL number, with the
// fall-backs used when the system gives no path for a code, and the
// per-user twins a standard user's shortcuts go to.
#include <array>
#include <optional>

#include "base/text.h"
#include "definition/placeholder_grammar.h"

namespace definition {

namespace {

// Used as the not-found result in the code-replacement loop, from both base::FindNoCase and
// std::wstring::find.
constexpr auto npos = std::wstring::npos;

// CSIDL numbers this file names.
enum : int {
    // Each value is the number written after "&H" in a code, so "<&H1A>" parses to 26 and that is
    // kAppData.
    kDesktop = 0x00,
    kPrograms = 0x02,
    kPersonal = 0x05,
    kFavorites = 0x06,
    kStartup = 0x07,
    kStartMenu = 0x0B,
    kFonts = 0x14,
    kTemplates = 0x15,
    kCommonStartMenu = 0x16,
    kCommonPrograms = 0x17,
    kCommonStartup = 0x18,
    kCommonDesktop = 0x19,
    kAppData = 0x1A,
    kCommonFavorites = 0x1F,
    kCommonAppData = 0x23,
    kProgramFiles = 0x26,
    kMyPictures = 0x27,
    kSystemX86 = 0x29,
    kProgramFilesX86 = 0x2A,
    kProgramFilesCommon = 0x2B,
    kProgramFilesCommonX86 = 0x2C,
    kCommonTemplates = 0x2D,
    kCommonDocuments = 0x2E,
};

// A standard user cannot write the all-users folders; their shortcuts go to
// the same folder of the user's own profile.
constexpr std::array<std::pair<int, int>, 8> kPerUserTwins{{
    {kCommonDesktop, kDesktop},
    {kCommonStartMenu, kStartMenu},
    {kCommonPrograms, kPrograms},
    {kCommonStartup, kStartup},
    {kCommonFavorites, kFavorites},
    {kCommonDocuments, kPersonal},
    {kCommonTemplates, kTemplates},
    {kCommonAppData, kAppData},
}};

// Searches the eight pairs in order. A code that is not an all-users folder comes back unchanged:
// kCommonDocuments (0x2E) gives kPersonal (0x05), while kFonts (0x14) stays 0x14.
int PerUserTwin(int code) {
    for (const auto& [all, user] : kPerUserTwins)
        if (all == code) return user;
    return code;
}

// `base` + `name`, or nothing when the base folder is unknown.
std::wstring Below(const std::wstring& base, const wchar_t* name) {
    // When WindowsFolder or ProgramFilesFolder is unset, this returns empty rather than a bare
    // relative "\Desktop", and callers treat empty as having no fall-back.
    return base.empty() ? std::wstring() : base + name;
}

// Returns the first non-empty candidate. The second may itself be empty, and then so is the
// result.
std::wstring Either(std::wstring first, const std::wstring& second) {
    return first.empty() ? second : first;
}

// Tries the session's program-files and common-files folders for those two codes first, then the
// system's path without its trailing backslash, then the fall-back. Only a fall-back is checked
// for existence. A missing or absent fall-back becomes kFolderNotFound, never empty.
std::wstring FolderOfCode(int code, const PlaceholderInputs& inputs, PlaceholderValues& values) {
    if (code == kProgramFiles && !inputs.ProgramFilesFolder.empty()) return inputs.ProgramFilesFolder;
    if (code == kProgramFilesCommon && !inputs.CommonFilesFolder.empty())
        return inputs.CommonFilesFolder;
    std::wstring folder = base::WithoutTrailingBackslash(values.SpecialFolder(code));
    if (!folder.empty()) return folder;
    folder = SpecialFolderFallback(code, inputs, values);
    return !folder.empty() && values.FolderExists(folder) ? folder : std::wstring(kFolderNotFound);
}

// With FONTNONADMIN on, a folder inside the fonts folder counts as writable without asking the
// system.
bool Writable(const std::wstring& folder, const PlaceholderInputs& inputs, PlaceholderValues& values) {
    if (inputs.FontNonAdmin && base::IsPathInside(folder, inputs.FontsFolder)) return true;
    return values.CanCreateFiles(folder);
}

}  // namespace

// Accepts "&H" in either case followed by 1 to 8 hex digits: a size of 2 has no digits and a size
// over 10 has too many. A long long cannot overflow with 8 digits, and values above 0x7FFFFFFF are
// refused. For example, "&H1a" gives 26 and "&H1G" gives nothing.
std::optional<int> SpecialFolderCode(std::wstring_view code) {
    if (!base::StartsWithNoCase(code, L"&H") || code.size() == 2 || code.size() > 10)
        return std::nullopt;
    long long value = 0;
    for (wchar_t c : code.substr(2)) {
        int digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else return std::nullopt;
        value = value * 16 + digit;
    }
    if (value > 0x7FFFFFFF) return std::nullopt;
    return static_cast<int>(value);
}

std::wstring SpecialFolderFallback(int code, const PlaceholderInputs& inputs,
                                   PlaceholderValues& values) {
    const std::wstring& windows = inputs.WindowsFolder;
    // Drops the trailing backslash so results join like the session folders.
    const auto special = [&values](int csidl) {
        return base::WithoutTrailingBackslash(values.SpecialFolder(csidl));
    };
    switch (code) {
    case kDesktop: return Below(windows, L"\\Desktop");
    // An all-users code first takes the system's per-user folder of that kind. With none and
    // WindowsFolder "C:\WINDOWS", the result is "C:\WINDOWS\Desktop".
    case kCommonDesktop: return Either(special(kDesktop), Below(windows, L"\\Desktop"));
    case kStartMenu: return Below(windows, L"\\Start Menu");
    case kCommonStartMenu: return Either(special(kStartMenu), Below(windows, L"\\Start Menu"));
    case kPrograms: return Below(windows, L"\\Start Menu\\Programs");
    case kCommonPrograms:
        return Either(special(kPrograms), Below(windows, L"\\Start Menu\\Programs"));
    case kStartup: return Below(windows, L"\\Start Menu\\Programs\\Startup");
    case kCommonStartup:
        return Either(special(kStartup), Below(windows, L"\\Start Menu\\Programs\\Startup"));
    case kCommonFavorites: return special(kFavorites);
    case kCommonTemplates: return special(kTemplates);
    case kFonts: return Below(windows, L"\\Fonts");
    case kProgramFiles:
    case kProgramFilesX86: return inputs.ProgramFilesFolder;
    case kProgramFilesCommon: return Below(inputs.ProgramFilesFolder, L"\\Common Files");
    case kProgramFilesCommonX86:
        return Either(inputs.CommonFilesFolder, Below(inputs.ProgramFilesFolder, L"\\Common Files"));
    // Uses the 32-bit system folder when the session has one, else the plain system folder.
    case kSystemX86: return Either(inputs.SystemFolder32, inputs.SystemFolder);
    // This fixed path is still discarded by FolderOfCode when that folder does not exist.
    case kPersonal: return L"C:\\My Documents";
    case kCommonDocuments: return special(kPersonal);
    case kMyPictures:
        // A root "C:\My Pictures" wins when present. Otherwise the result lies below the documents
        // folder, and it is empty when the system has no documents folder.
        return values.FolderExists(L"C:\\My Pictures") ? std::wstring(L"C:\\My Pictures")
                                                      : Below(special(kPersonal), L"\\My Pictures");
    default: return {};
    }
}

void ReplaceSpecialFolderCodes(std::wstring& line, bool settingsSection,
                               const PlaceholderInputs& inputs, PlaceholderValues& values,
                               bool& needsAdminFolders) {
    // The per-user twin applies only to lines holding "<LOCATION>" in a standard user's install.
    const bool perUserLine = inputs.StandardUserInstall && base::ContainsNoCase(line, L"<LOCATION>");
    const bool checkWritable = inputs.StandardUserInstall && !inputs.NaBypassChecks && !settingsSection;
    for (std::size_t at = base::FindNoCase(line, L"<&H"); at != npos;
         at = base::FindNoCase(line, L"<&H", at)) {
        // "<&H%" opens an environment variable; from there on the line's
        // codes are left for the environment step.
        if (line.compare(at + 3, 1, L"%") == 0) return;
        const std::size_t close = line.find(L'>', at);
        // An unclosed code ends the step, leaving it and the rest of the line as written.
        if (close == npos) return;
        // For "<&H1A>" this passes "&H1A", the text between the brackets.
        const std::optional<int> code = SpecialFolderCode(std::wstring_view(line).substr(at + 1, close - at - 1));
        // Bracketed text that is not a valid code, such as "<&HZZ>", is still replaced, by
        // kFolderNotFound.
        std::wstring folder = kFolderNotFound;
        if (code) folder = FolderOfCode(perUserLine ? PerUserTwin(*code) : *code, inputs, values);
        line.replace(at, close + 1 - at, folder);
        // Scanning resumes after the inserted folder, so a folder's own text is never read as a
        // code.
        at += folder.size();
        // Tests the folder actually inserted, so for "<LOCATION>" lines the twin is what gets
        // checked.
        if (checkWritable && !Writable(folder, inputs, values)) needsAdminFolders = true;
    }
}

}  // namespace definition
