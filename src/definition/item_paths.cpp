#include "definition/item_paths.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/path_text.h"
#include "base/text.h"
#include "definition/install_items.h"
#include "definition/items_sections.h"
#include "definition/placeholder_grammar.h"

namespace definition {

namespace {

constexpr auto npos = std::wstring_view::npos;

// The highest number the shell gives a special folder; a code beyond it
// never names one, and its placeholder can only become "<FOLDERNOTFOUND>".
constexpr int kHighestSpecialFolder = 0x3D;

// Placeholders replaced in every line before the items are read; the first
// ones give a folder.
constexpr std::array<std::wstring_view, 5> kFolderNames = {L"WINDOWSFOLDER", L"SYSTEMFOLDER", L"SETUPFOLDER",
                                                           L"TEMPFOLDER", L"TEMPFOLDERDESIGNATED"};
constexpr std::array<std::wstring_view, 8> kTextNames = {
    L"FUNCTION:DATE", L"FUNCTION:DATESTD", L"FUNCTION:TIME", L"FUNCTION:TIMESTD", L"FUNCTION:TIMESTD2",
    L"CURRENTUSER",   L"LOUSER",           L"ROOTDRIVE"};
// Placeholders of file targets that stay until the installation knows
// their value; the file phase puts the system folders in.  A shortcut's
// location keeps them as written.
constexpr std::array<std::wstring_view, 5> kTargetFolderNames = {L"PROGRAMFOLDER", L"UPGRADEFOLDER", L"ACCESSFOLDER",
                                                                 L"SYSTEMFOLDER64BIT", L"SYSTEMFOLDER32BIT"};
constexpr std::wstring_view kTargetTextName = L"FUNCTION:ACCNUMBIT";

constexpr std::array<std::wstring_view, 8> kLocationWords = {L"DESKTOPUSER",  L"DESKTOPALL",   L"STARTMENUUSER",
                                                             L"STARTMENUALL", L"PROGRAMSUSER", L"PROGRAMSALL",
                                                             L"STARTUPUSER",  L"STARTUPALL"};

template <std::size_t N>
bool OneOf(const std::array<std::wstring_view, N>& names, std::wstring_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

enum class Kind {
    Unknown,
    Folder,   // a full folder
    Drive,    // "C:" (the Windows drive), or "C:\" at the end of the line
    Text,     // a date, a time, an account name
    RunTime,  // a registry value or an environment variable, read when replaced
};

// name: the text between "<" and ">".  fileTarget: the installation's own
// placeholders are known too.
Kind KindOf(std::wstring_view name, bool fileTarget) {
    const std::wstring upper = base::UpperCase(name);
    if (upper.starts_with(L"REGVAL:")) return Kind::RunTime;
    const bool environment = upper.size() >= 2 && upper.back() == L'%' &&
                             (upper.starts_with(L"%") || (upper.starts_with(L"&H%") && upper.size() >= 4));
    if (environment) return Kind::RunTime;
    if (upper.starts_with(L"&H")) {
        const std::optional<int> code = SpecialFolderCode(upper);
        return code && *code <= kHighestSpecialFolder ? Kind::Folder : Kind::Unknown;
    }
    if (OneOf(kFolderNames, upper) || upper == L"FOLDERNOTFOUND") return Kind::Folder;
    if (upper == L"ROOTDRIVE") return Kind::Drive;
    if (OneOf(kTextNames, upper)) return Kind::Text;
    if (fileTarget && OneOf(kTargetFolderNames, upper)) return Kind::Folder;
    if (fileTarget && upper == kTargetTextName) return Kind::Text;
    return Kind::Unknown;
}

struct Placeholder {
    std::size_t at = npos;  // of its "<"
    std::wstring_view text; // with its brackets
    Kind kind = Kind::Unknown;
};

// The placeholders of a path, in order; an unclosed "<" ends the search.
std::vector<Placeholder> PlaceholdersOf(std::wstring_view path, bool fileTarget) {
    std::vector<Placeholder> found;
    for (std::size_t open = path.find(L'<'); open != npos; open = path.find(L'<', open + 1)) {
        const std::size_t close = path.find(L'>', open);
        if (close == npos) break;
        const std::wstring_view text = path.substr(open, close + 1 - open);
        found.push_back({open, text, KindOf(text.substr(1, text.size() - 2), fileTarget)});
        open = close;
    }
    return found;
}

enum class Verdict { Full, NotFull, UnknownPlaceholder };

struct Judgement {
    Verdict verdict = Verdict::Full;
    std::wstring_view placeholder;  // the unknown one
};

// Whether the path is a full one once its placeholders are replaced, as far
// as the text tells: a value read at run time is judged when it is there.
Judgement Judge(std::wstring_view path, bool fileTarget) {
    const std::vector<Placeholder> placeholders = PlaceholdersOf(path, fileTarget);
    for (const Placeholder& p : placeholders)
        if (p.kind == Kind::Unknown) return {Verdict::UnknownPlaceholder, p.text};
    if (placeholders.empty() || placeholders.front().at != 0)
        return {base::IsFullPath(path) ? Verdict::Full : Verdict::NotFull, {}};
    const Placeholder& first = placeholders.front();
    switch (first.kind) {
        case Kind::Folder:
        case Kind::RunTime: return {};
        case Kind::Drive: {
            // "<ROOTDRIVE>" alone gives "C:\", before a name only "C:".
            const std::wstring_view rest = path.substr(first.text.size());
            const bool full = base::Trim(rest).empty() || rest.front() == L'\\' || rest.front() == L'/';
            return {full ? Verdict::Full : Verdict::NotFull, {}};
        }
        default: return {Verdict::NotFull, {}};
    }
}

DefinitionError Fault(std::wstring message, int line, std::wstring_view key) {
    DefinitionError error(std::move(message));
    error.line = line;
    error.key = key;
    return error;
}

DefinitionError UnknownPlaceholderFault(std::wstring_view placeholder, std::wstring_view what, std::wstring_view path,
                                        int line, std::wstring_view key) {
    return Fault(L"KVXset.dat error: " + std::wstring(placeholder) + L" in " + std::wstring(what) + L" " +
                     std::wstring(path) + L" is not a placeholder Setup replaces there.",
                 line, key);
}

void CheckTargets(const DefinitionLines& lines, SectionBounds install, std::vector<DefinitionError>& faults) {
    if (!install.Exists() || install.end <= install.start + 1) return;
    const std::size_t first = static_cast<std::size_t>(install.start);
    const std::size_t end = std::min(static_cast<std::size_t>(install.end) - 1, lines.size());
    if (first >= end) return;
    std::vector<items::FileLine> fileLines;
    try {
        fileLines = items::ReadFileLines({lines.data() + first, end - first}, ItemsContext{});
    } catch (const ItemsError&) {
        // The item parser reports a faulty section with its own message.
        return;
    }
    for (const items::FileLine& fileLine : fileLines) {
        if (fileLine.updateHelper) continue;
        const std::wstring& target = fileLine.item.TargetPath;
        const int line = install.start + 1 + static_cast<int>(fileLine.index);
        const Judgement judgement = Judge(target, true);
        if (judgement.verdict == Verdict::UnknownPlaceholder)
            faults.push_back(UnknownPlaceholderFault(judgement.placeholder, L"the install target", target, line, L"<TO>"));
        else if (judgement.verdict == Verdict::NotFull)
            faults.push_back(Fault(L"KVXset.dat error: The install target " + target +
                                       L" is not a full path, so the file would go to whatever folder Setup is "
                                       L"started from. Begin it with <PROGRAMFOLDER> or another folder placeholder, "
                                       L"a drive (C:\\) or a network path (\\\\server\\share).",
                                   line, L"<TO>"));
    }
}

bool HoldsLocationWord(std::wstring_view location) {
    const std::wstring upper = base::UpperCase(location);
    return std::any_of(kLocationWords.begin(), kLocationWords.end(),
                       [&upper](std::wstring_view word) { return upper.find(word) != std::wstring::npos; });
}

// A location holding one of the words is that folder (and a subfolder after
// the word); any other location is taken as a folder path.
void CheckLocations(const DefinitionLines& lines, SectionBounds links, std::vector<DefinitionError>& faults) {
    if (!links.Exists()) return;
    for (int n = links.start + 1; n < links.end && n <= LineCount(lines); ++n) {
        const std::wstring_view line = base::Trim(LineAt(lines, n));
        const std::size_t at = items::FindMarker(line, L"<LOCATION>");
        const std::size_t name = items::FindMarker(line, L"<NAME>");
        if (line.empty() || at == npos || name == npos || name < at + 10) continue;
        const std::wstring location = base::TrimmedCopy(line.substr(at + 10, name - at - 10));
        const Judgement judgement = Judge(location, false);
        if (judgement.verdict == Verdict::UnknownPlaceholder)
            faults.push_back(
                UnknownPlaceholderFault(judgement.placeholder, L"the shortcut location", location, n, L"<LOCATION>"));
        else if (judgement.verdict == Verdict::NotFull && !HoldsLocationWord(location))
            faults.push_back(Fault(L"KVXset.dat error: The shortcut location " + location +
                                       L" is neither a location word (DESKTOPUSER, DESKTOPALL, STARTMENUUSER, "
                                       L"STARTMENUALL, PROGRAMSUSER, PROGRAMSALL, STARTUPUSER or STARTUPALL, with a "
                                       L"subfolder after it if wanted) nor a full folder path.",
                                   n, L"<LOCATION>"));
    }
}

// The files the uninstaller removes or keeps: it skips a path that is not a
// full one, so such a line would leave its file behind without a word.
void CheckUninstallFiles(const DefinitionLines& lines, SectionBounds uninstall, std::vector<DefinitionError>& faults) {
    if (!uninstall.Exists()) return;
    for (int n = uninstall.start + 1; n < uninstall.end && n <= LineCount(lines); ++n) {
        std::wstring_view path = base::Trim(LineAt(lines, n));
        const bool keep = base::StartsWithNoCase(path, L"KEEP:");
        if (keep) path = base::Trim(path.substr(5));
        if (path.empty()) continue;
        const Judgement judgement = Judge(path, true);
        const std::wstring_view key = keep ? L"KEEP:" : L"<UNINSTALLFILES>";
        if (judgement.verdict == Verdict::UnknownPlaceholder)
            faults.push_back(UnknownPlaceholderFault(judgement.placeholder, L"the uninstall line", path, n, key));
        else if (judgement.verdict == Verdict::NotFull)
            faults.push_back(Fault(L"KVXset.dat error: The uninstall line " + std::wstring(path) +
                                       L" is not a full path, so the uninstaller would pass it over. Begin it with "
                                       L"<PROGRAMFOLDER> or another folder placeholder.",
                                   n, key));
    }
}

}  // namespace

std::vector<DefinitionError> FindItemPathFaults(const DefinitionLines& lines, const SectionTable& table) {
    std::vector<DefinitionError> faults;
    CheckTargets(lines, table[Section::Install], faults);
    CheckLocations(lines, table[Section::Links], faults);
    CheckUninstallFiles(lines, table[Section::UninstallFiles], faults);
    std::stable_sort(faults.begin(), faults.end(),
                     [](const DefinitionError& a, const DefinitionError& b) { return a.line < b.line; });
    return faults;
}

bool IsKnownPlaceholder(std::wstring_view bracketed) {
    if (bracketed.size() < 3 || bracketed.front() != L'<' || bracketed.back() != L'>') return false;
    return KindOf(bracketed.substr(1, bracketed.size() - 2), true) != Kind::Unknown;
}

}  // namespace definition
