// Stage 1 over the definition lines: fixed folders, dates and times,
// accounts, the root drive, registry values and environment variables.  The
// special-folder codes are in placeholder_shell_folders.cpp.
#include "definition/placeholder_grammar.h"

#include <array>
#include <cstdio>

#include "base/text.h"

namespace definition {

namespace {

constexpr auto npos = std::wstring::npos;

// Zero-pads to two digits: 7 gives "07".
std::wstring TwoDigits(int value) {
    wchar_t buffer[8];
    std::swprintf(buffer, 8, L"%02d", value);
    return buffer;
}

std::wstring StandardDate(const LocalTime& t) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%04d-%02d-%02d", t.year, t.month, t.day);
    return buffer;
}

std::wstring StandardTime(const LocalTime& t, wchar_t separator) {
    // Hour 9, minute 5, second 30 gives "09:05:30" with ':' and "09.05.30" with '.'.
    return TwoDigits(t.hour) + separator + TwoDigits(t.minute) + separator + TwoDigits(t.second);
}

void ReplaceDatesAndTimes(std::wstring& line, PlaceholderValues& values) {
    // A line without any "<FUNCTION:" leaves the clock unread.
    if (!base::ContainsNoCase(line, L"<FUNCTION:")) return;
    // One reading of the clock for the whole line, so a date and a time in
    // the same line always belong together.
    const LocalTime now = values.Now();
    // The formatted date and time are asked for only when their placeholder is present, while the
    // standard forms are always built. "<FUNCTION:DATE>" cannot match inside "<FUNCTION:DATESTD>",
    // since its '>' must follow DATE, so the order of these replacements does not matter.
    if (base::ContainsNoCase(line, L"<FUNCTION:DATE>"))
        base::ReplaceAllNoCase(line, L"<FUNCTION:DATE>", values.DateText(now));
    base::ReplaceAllNoCase(line, L"<FUNCTION:DATESTD>", StandardDate(now));
    if (base::ContainsNoCase(line, L"<FUNCTION:TIME>"))
        base::ReplaceAllNoCase(line, L"<FUNCTION:TIME>", values.TimeText(now));
    base::ReplaceAllNoCase(line, L"<FUNCTION:TIMESTD>", StandardTime(now, L':'));
    base::ReplaceAllNoCase(line, L"<FUNCTION:TIMESTD2>", StandardTime(now, L'.'));
}

// "<ROOTDRIVE>" names the Windows drive; at the end of a line it is the
// drive's root folder ("C:\"), inside a path just "C:" before the rest.
void ReplaceRootDrive(std::wstring& line, const std::wstring& windowsFolder) {
    constexpr std::wstring_view kRootDrive = L"<ROOTDRIVE>";
    // The drive letter is the Windows folder's first character, so "C:\Windows" gives "C:"; an
    // empty Windows folder gives just ":".
    const std::wstring drive = windowsFolder.substr(0, 1) + L":";
    for (std::size_t at = base::FindNoCase(line, kRootDrive); at != npos;
         at = base::FindNoCase(line, kRootDrive, at)) {
        // Only blanks after the placeholder make it the last: "<ROOTDRIVE>" alone gives "C:\", and
        // "<ROOTDRIVE>\Data" gives "C:\Data".
        const bool last = base::Trim(std::wstring_view(line).substr(at + kRootDrive.size())).empty();
        const std::wstring value = last ? drive + L"\\" : drive;
        line.replace(at, kRootDrive.size(), value);
        // The search resumes after the inserted text.
        at += value.size();
    }
}

struct RegistryReference {
    RegistryRoot root = RegistryRoot::LocalMachine;
    std::wstring key, valueName;
};

// A known root prefix is optional; without one the root stays LocalMachine and the whole text is
// split. The last backslash separates key from value name, so "HKEY_CURRENT_USER\Software\X\Path"
// gives key "Software\X" and name "Path". Text without a backslash is a value name under an empty
// key.
RegistryReference ParseRegistryReference(std::wstring_view reference) {
    static constexpr std::array<std::pair<std::wstring_view, RegistryRoot>, 4> kRoots{{
        {L"HKEY_LOCAL_MACHINE\\", RegistryRoot::LocalMachine},
        {L"HKEY_CURRENT_USER\\", RegistryRoot::CurrentUser},
        {L"HKEY_CLASSES_ROOT\\", RegistryRoot::ClassesRoot},
        {L"HKEY_USERS\\", RegistryRoot::Users},
    }};
    RegistryReference out;
    for (const auto& [name, root] : kRoots) {
        if (base::StartsWithNoCase(reference, name)) {
            out.root = root;
            reference.remove_prefix(name.size());
            break;
        }
    }
    const std::size_t slash = reference.rfind(L'\\');
    if (slash == npos) {
        out.valueName = reference;
    } else {
        out.key = reference.substr(0, slash);
        out.valueName = reference.substr(slash + 1);
    }
    return out;
}

// "%name%" in registry data becomes "<%name%>", which the environment step
// then expands.
std::wstring MarkEnvironmentReferences(std::wstring data) {
    // Each paired "%name%" gets '<' before and '>' after, so "%SystemRoot%\x" becomes
    // "<%SystemRoot%>\x". The '>' goes in first so the '<' index still holds, and close + 3 is the
    // first character after the new '>'. An unpaired '%' ends the scan.
    for (std::size_t open = data.find(L'%'); open != npos; open = data.find(L'%', open)) {
        const std::size_t close = data.find(L'%', open + 1);
        if (close == npos) break;
        if (close == open + 1) {  // "%%" names nothing
            open = close + 1;
            continue;
        }
        data.insert(close + 1, L">");
        data.insert(open, L"<");
        open = close + 3;
    }
    return data;
}

void ReplaceRegistryValues(std::wstring& line, PlaceholderValues& values) {
    constexpr std::wstring_view kMark = L"<REGVAL:";
    for (std::size_t at = base::FindNoCase(line, kMark); at != npos;
         at = base::FindNoCase(line, kMark, at)) {
        // The reference runs to the first '>' and may carry a default after '|':
        // "<REGVAL:HKEY_USERS\K\V|none>" falls back to "none".
        const std::size_t close = line.find(L'>', at + kMark.size());
        if (close == npos) return;  // an unfinished reference stays as written
        const std::wstring_view inner =
            std::wstring_view(line).substr(at + kMark.size(), close - at - kMark.size());
        const std::size_t bar = inner.find(L'|');
        const RegistryReference ref = ParseRegistryReference(inner.substr(0, bar));
        std::wstring value;
        const std::optional<std::wstring> data = values.ReadRegistry(ref.root, ref.key, ref.valueName);
        // Non-empty registry data wins; next comes the default, which is empty after a bare '|'.
        // Only without a '|' does the folder-not-found text stand in.
        if (data && !data->empty())
            value = MarkEnvironmentReferences(*data);
        else if (bar != npos)
            value = inner.substr(bar + 1);
        else
            value = kFolderNotFound;
        line.replace(at, close + 1 - at, value);
        // Data that itself holds "<REGVAL:" is not read again.
        at += value.size();
    }
}

std::wstring EnvironmentValue(const std::wstring& name, const PlaceholderInputs& inputs,
                              PlaceholderValues& values) {
    std::wstring value = values.Environment(name);
    // Windows before Vista has no PUBLIC profile; the all-users profile
    // plays its part there.
    if (value.empty() && inputs.OsMajor < 6 && base::EqualsNoCase(name, L"PUBLIC"))
        value = values.Environment(L"ALLUSERSPROFILE");
    // An empty result becomes the folder-not-found text rather than an empty string.
    return value.empty() ? std::wstring(kFolderNotFound) : value;
}

void ReplaceEnvironment(std::wstring& line, std::wstring_view open, const PlaceholderInputs& inputs,
                        PlaceholderValues& values) {
    for (std::size_t at = base::FindNoCase(line, open); at != npos;
         at = base::FindNoCase(line, open, at)) {
        // The name runs to the first "%>"; without one, the rest of the line keeps this form
        // unexpanded.
        const std::size_t close = line.find(L"%>", at + open.size());
        if (close == npos) return;
        const std::wstring name = line.substr(at + open.size(), close - at - open.size());
        const std::wstring value = EnvironmentValue(name, inputs, values);
        line.replace(at, close + 2 - at, value);
        at += value.size();
    }
}

}  // namespace

std::wstring ReplaceStageOneInLine(std::wstring line, bool settingsSection,
                                   const PlaceholderInputs& inputs, PlaceholderValues& values,
                                   bool& needsAdminFolders) {
    // Of the replacements written in this function, only these two set needsAdminFolders, and only
    // outside the prerequisite and miscellaneous sections; nothing here clears it.
    for (const auto& [placeholder, folder] :
         {std::pair{L"<WINDOWSFOLDER>", &inputs.WindowsFolder},
          std::pair{L"<SYSTEMFOLDER>", &inputs.SystemFolder}}) {
        if (base::ReplaceAllNoCase(line, placeholder, *folder) > 0 && !settingsSection)
            needsAdminFolders = true;
    }
    base::ReplaceAllNoCase(line, L"<SETUPFOLDER>", inputs.SetupFolder);
    base::ReplaceAllNoCase(line, L"<TEMPFOLDER>", inputs.TempFolder);
    if (base::ContainsNoCase(line, L"<TEMPFOLDERDESIGNATED>")) {
        const std::wstring designated = values.DesignatedTempFolder();
        base::ReplaceAllNoCase(line, L"<TEMPFOLDERDESIGNATED>",
                               designated.empty() ? std::wstring(kFolderNotFound) : designated);
    }
    ReplaceDatesAndTimes(line, values);
    if (base::ContainsNoCase(line, L"<CURRENTUSER>"))
        base::ReplaceAllNoCase(line, L"<CURRENTUSER>", values.CurrentUser());
    if (base::ContainsNoCase(line, L"<LOUSER>"))
        base::ReplaceAllNoCase(line, L"<LOUSER>", values.LoggedOnUser());
    ReplaceRootDrive(line, inputs.WindowsFolder);
    ReplaceSpecialFolderCodes(line, settingsSection, inputs, values, needsAdminFolders);
    // Registry values run before the environment steps, so the "<%name%>" references they mark are
    // expanded in the same pass.
    ReplaceRegistryValues(line, values);
    // Both forms go through the same lookup, and each ends at "%>".
    ReplaceEnvironment(line, L"<%", inputs, values);
    ReplaceEnvironment(line, L"<&H%", inputs, values);
    return line;
}

void ReplaceStageOne(std::vector<std::wstring>& lines, const PlaceholderInputs& inputs,
                     PlaceholderValues& values, bool& needsAdminFolders) {
    // A line holding an opening tag already counts as inside its section, and a closing-tag line
    // as outside; a line with both tags counts as outside. Either section makes the line a
    // settings line.
    bool prerequisites = false, miscellaneous = false;
    for (std::wstring& line : lines) {
        const std::wstring upper = base::UpperCase(line);
        if (upper.find(L"<PREREQUISITES>") != npos) prerequisites = true;
        if (upper.find(L"</PREREQUISITES>") != npos) prerequisites = false;
        if (upper.find(L"<MISCELLANEOUS>") != npos) miscellaneous = true;
        if (upper.find(L"</MISCELLANEOUS>") != npos) miscellaneous = false;
        // Section tracking comes first; the skip only saves work, since every placeholder starts
        // with '<'.
        if (line.find(L'<') == npos) continue;  // no placeholder can stand in it
        line = ReplaceStageOneInLine(std::move(line), prerequisites || miscellaneous, inputs, values,
                                     needsAdminFolders);
    }
}

}  // namespace definition
