/*
 * Scans the definition file's lines for faults Setup would silently accept, and returns them as
 * errors and warnings sorted by line. Finder runs its checks in a fixed order, and the order
 * matters. FindUnknownTags comes first because the lines it marks in named_ are skipped by every
 * later check. CheckFileSection gathers the installed targets and wildcard folders before
 * CheckLinkSection and CheckRunPrograms test shortcut and program paths against them.
 * ItemSectionWords exposes the same marker lists for each item section.
 */
#include "definition/line_faults.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>

#include "base/text.h"
#include "definition/item_paths.h"
#include "definition/items_sections.h"

namespace definition {

namespace {

// The view npos also serves as "no limit" for the optional positions CheckTokens takes.
constexpr auto npos = std::wstring_view::npos;
using Markers = std::span<const std::wstring_view>;

// Markers an <INSTALL> line may carry; a <TO> marks a file line, and the text after it is the
// target path.
constexpr std::array<std::wstring_view, 7> kFileMarkers = {L"<TO>",  L"<NOREG>",     L"<REG32>",    L"<REG64>",
                                                           L"<NOUPGRADE>", L"<FLAGS>", L"<RECURSIVE>"};
constexpr std::array<std::wstring_view, 2> kUpgradeFileMarkers = {L"<TO>", L"<RECURSIVE>"};
// A shortcut may lead to the uninstaller, whose path is known only when
// the installation writes it.
constexpr std::array<std::wstring_view, 7> kLinkMarkers = {L"<LOCATION>",    L"<NAME>",  L"<ARGUMENTS>",
                                                           L"<ICON>",        L"<WINDOWSTATE>", L"<NOUAC>",
                                                           L"<UNINSTALLPROGRAM>"};
// The markers a <REGISTRY> line may carry, including conditions and data-file markers.
constexpr std::array<std::wstring_view, 9> kRegistryMarkers = {L"<VALUE>",   L"<TO>",    L"<TYPE>",
                                                               L"<IF>",      L"<USING>", L"<LINENUM>",
                                                               L"<EXIST>",   L"<NOTEXIST>", L"<UPGRADEPATH>"};
// The uninstaller reads its statements back without conditions or data files.
constexpr std::array<std::wstring_view, 3> kUninstallRegistryMarkers = {L"<VALUE>", L"<TO>", L"<TYPE>"};
constexpr std::array<std::wstring_view, 2> kRunMarkers = {L"<NOWAIT>", L"<NARUNASNA>"};
constexpr std::array<std::wstring_view, 3> kAssociationMarkers = {L"<WITH>", L"<ICON>", L"<USERCHOICE>"};

// The statement words are searched anywhere on a registry line, and every one found is checked.
constexpr std::array<std::wstring_view, 4> kStatements = {L"CREATEKEY:", L"DELETEKEY:", L"DELETEVALUE:",
                                                          L"SETKEYVALUE:"};
// Compared with the uppercased first part of a key path, up to its first backslash.
constexpr std::array<std::wstring_view, 4> kRoots = {L"HKEY_LOCAL_MACHINE", L"HKEY_CURRENT_USER", L"HKEY_CLASSES_ROOT",
                                                     L"HKEY_USERS"};
constexpr std::array<std::wstring_view, 2> kValueTypes = {L"STRING", L"DWORD"};
// Compared with the uppercased text right after "TYPE:", untrimmed, so a blank after the colon
// makes any type unknown.
constexpr std::array<std::wstring_view, 4> kInstallTypes = {L"APPLICATION", L"APPWITHUPGRADE", L"UPGRADEONLY",
                                                            L"PATCH"};

// An exact comparison: callers pass text already uppercased to match the uppercase lists.
template <typename List>
bool OneOf(const List& list, std::wstring_view upper) {
    return std::find(list.begin(), list.end(), upper) != list.end();
}

// Trims, then uppercases into an owning string, so results can be kept after the view's source is
// gone.
std::wstring Upper(std::wstring_view text) { return base::UpperCase(base::Trim(text)); }

class Finder {
public:
    Finder(const DefinitionLines& lines, const SectionTable& table) : lines_(lines), table_(table) {}

    // The checks run in this order; the stable sort then orders problems by line and keeps, within
    // one line, the order the checks found them in.
    std::vector<CheckProblem> Run() {
        FindUnknownTags();
        FindLinesOutsideSections();
        CheckFileSection();
        CheckMarkers(Section::UpgradeFiles, kUpgradeFileMarkers);
        CheckLinkSection();
        CheckRegistrySection(Section::Registry, kRegistryMarkers);
        CheckRegistrySection(Section::UninstallRegistry, kUninstallRegistryMarkers);
        CheckRunPrograms();
        CheckAssociations();
        CheckMessageBlocks();
        CheckType();
        CheckVersion();
        CheckName();
        std::stable_sort(found_.begin(), found_.end(),
                         [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
        // found_ is moved out, so each Finder produces its result once.
        return std::move(found_);
    }

private:
    // Errors get a fixed prefix and the flag true; warnings keep their text as given and carry
    // false.
    void Error(int line, std::wstring text) { found_.push_back({line, L"KVXset.dat error: " + std::move(text), true}); }
    void Warning(int line, std::wstring text) { found_.push_back({line, std::move(text), false}); }

    // Lines a parser reads: inside the section, not blank, not a directive
    // of the conditional blocks and not a misspelt tag already named.
    template <typename Visit>
    void EachLine(Section section, Visit visit) {
        // Visits only the lines strictly between the section's start and end tags, and never past
        // the last line.
        const SectionBounds bounds = table_[section];
        if (!bounds.Exists()) return;
        for (int n = bounds.start + 1; n < bounds.end && n <= LineCount(lines_); ++n) {
            const std::wstring_view line = base::Trim(LineAt(lines_, n));
            if (line.empty() || Directive(line) || named_.count(n)) continue;
            visit(n, line);
        }
    }

    static bool Directive(std::wstring_view line) {
        return base::StartsWithNoCase(line, L"IFCONDITION:") || base::StartsWithNoCase(line, L"/IFCONDITION");
    }

    // In these free-text sections a line such as "<B>" is content, not a tag, so tag checks leave
    // it alone.
    bool InsideText(int n) const {
        for (Section text : {Section::Disclaimer, Section::MsgOnStartup, Section::MsgOnFolderChange,
                             Section::MsgOnSuccessEnd}) {
            const SectionBounds b = table_[text];
            if (b.Exists() && n > b.start && n < b.end) return true;
        }
        return false;
    }

    // "<REGISTY>" on a line of its own: Setup.exe knows no such section and
    // skips it with everything up to "</REGISTY>".
    void FindUnknownTags() {
        // Maps an unknown tag's name to the line of its latest opening, so a later closing tag can
        // mark the whole span.
        std::map<std::wstring, int> open;
        for (int n = 1; n <= LineCount(lines_); ++n) {
            const std::wstring line = Upper(LineAt(lines_, n));
            // Only lines that are a whole tag count, for example "<REGISTY>"; a tag inside longer
            // text is left to the marker checks.
            if (line.size() < 3 || line.front() != L'<' || line.back() != L'>' || InsideText(n)) continue;
            const bool closing = line[1] == L'/';
            // For "</REGISTY>" (10 characters) the name starts at 2 with length 10 - 3 = 7, giving
            // "REGISTY"; an opening tag drops one character at each end.
            const std::wstring name = line.substr(closing ? 2 : 1, line.size() - (closing ? 3 : 2));
            // Names with characters outside A-Z, 0-9 and "_", such as "<%1>" or "<A B>", are not
            // section tags and are skipped.
            if (name.empty() || !std::all_of(name.begin(), name.end(), [](wchar_t c) {
                    return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
                }))
                continue;
            const std::wstring tag = L"<" + name + L">";
            const bool known = std::any_of(kSectionTags.begin(), kSectionTags.end(), [&](const SectionTag& t) {
                return t.startTag == tag || t.endTag == L"</" + name + L">";
            });
            // A known section tag, opening or closing, or a placeholder is fine.
            if (known || IsKnownPlaceholder(tag)) continue;
            // Marking the line keeps later checks from reporting it again as outside sections or
            // as a stray marker.
            named_.insert(n);
            if (closing) {
                // A closing tag marks every line back to the latest opening of that name, so the
                // lines of the skipped section draw no second warning; a closing tag without an
                // opening is only marked.
                if (const auto o = open.find(name); o != open.end())
                    for (int m = o->second; m <= n; ++m) named_.insert(m);
                continue;
            }
            open[name] = n;
            // The error is named once, at the opening tag.
            Error(n, tag + L" is not a section Setup knows; it would skip the section and every line in it. The "
                             L"sections are <PROGRAMINFO>, <PUBLISHERINFO>, <GUI>, <UPGRADEFILES>, <INSTALL>, <LINKS>, "
                             L"<REGISTRY>, <UNINSTALLFILES>, <UNINSTALLREGISTRY>, <DISCLAIMER>, <MISCELLANEOUS>, "
                             L"<RUNPROGRAMS>, <UNINSTALLRUNPROGRAMS>, <PREREQUISITES> and <DISTRIBUTION>.");
        }
    }

    void FindLinesOutsideSections() {
        // Indexed by line number, so the vector has LineCount + 2 entries and index 0 is unused.
        std::vector<bool> inside(static_cast<std::size_t>(LineCount(lines_)) + 2, false);
        for (const SectionTag& tag : kSectionTags) {
            const SectionBounds b = table_[tag.section];
            // A section left open runs to the end (that fault is named apart).
            const int last = b.end >= b.start ? b.end : b.end == 0 ? LineCount(lines_) : 0;
            // A start of 0 means the section does not exist; the tag lines themselves count as
            // inside.
            if (b.start > 0)
                for (int n = b.start; n <= last; ++n) inside[static_cast<std::size_t>(n)] = true;
        }
        for (int n = 1; n <= LineCount(lines_); ++n) {
            const std::wstring_view line = base::Trim(LineAt(lines_, n));
            if (inside[static_cast<std::size_t>(n)] || line.empty() || Directive(line) || named_.count(n)) continue;
            Warning(n, L"this line stands outside every section; Setup.exe reads nothing of it");
        }
    }

    // Every "<...>" of a line is a marker of its section or a placeholder;
    // from freeText on, the line holds data of the author's (a value, a
    // program's arguments) where a misspelling is only suspected.  The
    // part from judgedFrom to judgedTo is a path the item-path check names
    // its faults in.
    void CheckTokens(int n, std::wstring_view line, Markers markers, std::size_t freeText = npos,
                     std::size_t judgedFrom = npos, std::size_t judgedTo = npos) {
        // After each token the search resumes past its ">", since open is set to close at the end
        // of each pass.
        for (std::size_t open = line.find(L'<'); open != npos; open = line.find(L'<', open + 1)) {
            const std::size_t close = line.find(L'>', open);
            // A "<" with no ">" after it ends the scan of the line.
            if (close == npos) return;
            // Tokens inside the judged path span are skipped, so the same fault is not reported
            // twice.
            if (judgedFrom != npos && open >= judgedFrom && open < judgedTo) {
                open = close;
                continue;
            }
            const std::wstring token = base::UpperCase(line.substr(open, close + 1 - open));
            // Only a token of at least three characters whose first inner character is a letter,
            // "&" or "%" is judged, so "<>" or "< 5 >" pass unchecked.
            const wchar_t first = token.size() > 2 ? token[1] : L'\0';
            const bool markerLike = (first >= L'A' && first <= L'Z') || first == L'&' || first == L'%';
            if (markerLike && !OneOf(markers, token) && !IsKnownPlaceholder(token)) {
                const std::wstring written(line.substr(open, close + 1 - open));
                // Before freeText an unknown token is an error; in the author's data it is only a
                // warning, because it may be meant literally.
                if (open < freeText)
                    Error(n, written + L" is neither a marker of this line nor a placeholder Setup replaces.");
                else
                    Warning(n, written + L" is neither a marker nor a placeholder; Setup.exe writes it as it stands");
            }
            open = close;
        }
    }

    void CheckMarkers(Section section, Markers markers) {
        EachLine(section, [&](int n, std::wstring_view line) { CheckTokens(n, line, markers); });
    }

    void CheckFileSection() {
        EachLine(Section::Install, [&](int n, std::wstring_view line) {
            // On a file line the target after "<TO>" (4 characters) is the judged span up to the
            // line's end, so only the source part and the markers are checked here.
            const std::size_t to = items::FindMarker(line, L"<TO>");
            CheckTokens(n, line, kFileMarkers, npos, to == npos ? npos : to + 4, line.size());
            if (to != npos) {
                CheckFlags(n, line);
            } else if (items::FindMarker(line, L"ERRORGENERATE:") == npos &&
                       items::FindMarker(line, L"OVERWRITE:") == npos) {
                Error(n, L"This line of <INSTALL> names no file: a file line is written source<TO>target, and "
                         L"ERRORGENERATE: and OVERWRITE: lines set the modes of the lines after them.");
            }
        });
        const SectionBounds install = table_[Section::Install];
        // The install section must exist, hold at least one line between its tags and end within
        // the file before its lines are parsed.
        if (!install.Exists() || install.end <= install.start + 1 || install.end - 1 > LineCount(lines_)) return;
        std::vector<items::FileLine> fileLines;
        try {
            // The span holds the lines between the tags, so an item with index i stands on line
            // start + 1 + i, as computed below.
            fileLines = items::ReadFileLines(
                {lines_.data() + install.start, static_cast<std::size_t>(install.end - install.start - 1)},
                ItemsContext{});
        } catch (const ItemsError&) {
            return;  // the item parser names that fault itself
        }
        // Maps each uppercased target to the first line that writes it.
        std::map<std::wstring, int> targets;
        for (const items::FileLine& fileLine : fileLines) {
            // Update-helper lines are neither recorded as installed nor checked for duplicates.
            if (fileLine.updateHelper) continue;
            const int n = install.start + 1 + static_cast<int>(fileLine.index);
            const std::wstring target = Upper(fileLine.item.TargetPath);
            // A wildcard target records its folder instead, for example
            // "<PROGRAMFOLDER>\DATA\*.TXT" gives "<PROGRAMFOLDER>\DATA\". A wildcard with no
            // backslash before it records nothing, and no wildcard target is checked for
            // duplicates.
            if (const std::size_t star = target.find(L'*'); star != npos) {
                const std::size_t slash = target.rfind(L'\\', star);
                if (slash != npos) installedFolders_.push_back(target.substr(0, slash + 1));
                continue;
            }
            installed_.push_back(target);
            // emplace keeps the first line, so every later line writing the same target is warned
            // and names that first line.
            const auto [at, added] = targets.emplace(target, n);
            if (!added)
                Warning(n, L"the install target " + std::wstring(base::Trim(fileLine.item.TargetPath)) +
                               L" is written by line " + std::to_wstring(at->second) +
                               L" as well; this line's file replaces that one");
        }
    }

    void CheckFlags(int n, std::wstring_view line) {
        const std::size_t flags = items::FindMarker(line, L"<FLAGS>");
        if (flags == npos) return;
        // The list runs from after "<FLAGS>" (7 characters) to the next "<" or the line's end,
        // trimmed.
        std::wstring_view list = line.substr(flags + 7);
        list = list.substr(0, list.find(L'<'));
        list = base::Trim(list);
        std::size_t begin = 0;
        // Using <= also visits the empty word after a trailing comma, and the empty word of an
        // empty list; IsFileFlag judges those too.
        while (begin <= list.size()) {
            std::size_t comma = list.find(L',', begin);
            if (comma == npos) comma = list.size();
            const std::wstring_view word = list.substr(begin, comma - begin);
            begin = comma + 1;
            if (items::IsFileFlag(word)) continue;
            // A word that is a flag once trimmed, such as " errorignore" in "overwrite,
            // errorignore", gets the advice about blanks instead of the flag list.
            const bool blank = items::IsFileFlag(base::Trim(word));
            Error(n, L"\"" + std::wstring(word) + L"\" in <FLAGS> is not a flag Setup knows" +
                         (blank ? L": write the flags without blanks, as in overwrite,errorignore."
                                : L". The flags are overwrite, errorignore, registernone, register32, register64, "
                                  L"register, noupgrade, attribreadonly, attribhidden, attribnormal, acc32 and acc64."));
        }
    }

    // Both sides are uppercase: a path counts when it is an exact target or starts with a wildcard
    // folder's prefix.
    bool Installed(const std::wstring& path) const {
        if (OneOf(installed_, path)) return true;
        return std::any_of(installedFolders_.begin(), installedFolders_.end(),
                           [&path](const std::wstring& folder) { return path.starts_with(folder); });
    }

    void CheckLinkSection() {
        EachLine(Section::Links, [&](int n, std::wstring_view line) {
            const std::size_t location = items::FindMarker(line, L"<LOCATION>");
            const std::size_t name = items::FindMarker(line, L"<NAME>");
            // The arguments after <ARGUMENTS> are author data, and the folder between "<LOCATION>"
            // (10 characters) and <NAME> is the judged path span.
            CheckTokens(n, line, kLinkMarkers, items::FindMarker(line, L"<ARGUMENTS>"),
                        location == npos ? npos : location + 10, name);
            // A shortcut needs both markers with <NAME> after <LOCATION>; without them no target
            // can be taken, so the check stops here.
            if (location == npos || name == npos || name < location) {
                Error(n, L"This line of <LINKS> makes no shortcut: a shortcut line is written "
                         L"target<LOCATION>folder<NAME>name, with <NAME> after <LOCATION>.");
                return;
            }
            const std::wstring target = Upper(line.substr(0, location));
            // Only targets in the program folder can be matched against the install lines.
            if (target.starts_with(L"<PROGRAMFOLDER>\\") && !Installed(target))
                Warning(n, L"the shortcut's target " + std::wstring(base::Trim(line.substr(0, location))) +
                               L" is not a file the package installs");
        });
    }

    // The program a run line starts, when it lies in the program folder:
    // up to the first blank after a program's extension (or in quotes).
    static std::wstring ProgramOf(std::wstring_view command) {
        std::wstring upper = Upper(command);
        if (upper.starts_with(L"\"")) {
            // A quoted command yields the text inside the quotes; an unclosed quote yields
            // nothing.
            const std::size_t close = upper.find(L'"', 1);
            return close == std::wstring::npos ? std::wstring() : upper.substr(1, close - 1);
        }
        std::size_t first = std::wstring::npos;
        // The program ends at the earliest extension followed by a blank or the line's end. For
        // "A.EXEC.BAT X", .EXE is followed by "C" and is passed over, so the result is
        // "A.EXEC.BAT".
        for (std::wstring_view extension : {L".EXE", L".BAT", L".CMD", L".COM", L".MSI"}) {
            for (std::size_t at = upper.find(extension); at != std::wstring::npos; at = upper.find(extension, at + 1)) {
                const std::size_t end = at + extension.size();
                if (end == upper.size() || upper[end] == L' ') {
                    first = std::min(first, end);
                    break;
                }
            }
        }
        return first == std::wstring::npos ? std::wstring() : upper.substr(0, first);
    }

    void CheckRunPrograms() {
        EachLine(Section::RunPrograms, [&](int n, std::wstring_view line) {
            CheckTokens(n, line, kRunMarkers);
            // The command ends at whichever marker comes first; with neither, both are npos and
            // the whole line is taken.
            const std::size_t end = std::min(items::FindMarker(line, L"<NOWAIT>"), items::FindMarker(line, L"<NARUNASNA>"));
            std::wstring_view command = base::Trim(line.substr(0, end));
            // One leading backslash is dropped, but a "\\" network path keeps both.
            if (command.starts_with(L'\\') && !command.starts_with(L"\\\\")) command.remove_prefix(1);
            const std::wstring program = ProgramOf(command);
            if (program.starts_with(L"<PROGRAMFOLDER>\\") && !Installed(program))
                Warning(n, L"the program " + program + L" that this line starts is not a file the package installs");
        });
    }

    // "MSGONSTARTUP:" and its kin without their end line are one-line
    // messages: the lines after them are not shown.
    void CheckMessageBlocks() {
        // Only message sections that have a start line, no end line, and a line after the start
        // are examined.
        for (Section message : {Section::MsgOnStartup, Section::MsgOnFolderChange, Section::MsgOnSuccessEnd}) {
            const SectionBounds b = table_[message];
            if (b.start == 0 || b.end != 0 || b.start >= LineCount(lines_)) continue;
            const std::wstring next = Upper(LineAt(lines_, b.start + 1));
            const std::size_t colon = next.find(L':');
            // A next line that starts with a word of letters, digits or "_" and a colon, such as
            // "NAME:", reads as a setting and not as message text, so it draws no warning.
            const bool key = colon != std::wstring::npos && colon > 0 &&
                             std::all_of(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(colon), [](wchar_t c) {
                                 return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
                             });
            if (next.empty() || key || next.starts_with(L"<") || next.starts_with(L"/")) continue;
            // kSectionTags is indexed by the Section value to find this section's tag pair.
            const SectionTag& tag = kSectionTags[static_cast<std::size_t>(message)];
            Warning(b.start, std::wstring(tag.startTag) + L" has no " + std::wstring(tag.endTag) +
                                 L" line, so Setup.exe shows this line alone and not the lines after it");
        }
    }

    void CheckRegistrySection(Section section, Markers markers) {
        EachLine(section, [&](int n, std::wstring_view line) {
            // Everything after <TO> is the value's data, so unknown tokens there are only
            // warnings.
            CheckTokens(n, line, markers, items::FindMarker(line, L"<TO>"));
            bool any = false;
            for (std::wstring_view statement : kStatements) {
                const std::size_t at = items::FindMarker(line, statement);
                if (at == npos) continue;
                any = true;
                CheckStatement(n, statement, line.substr(at + statement.size()));
            }
            if (!any)
                Error(n, L"This line names no registry statement; Setup would skip it. The statements are "
                         L"CREATEKEY:, DELETEKEY:, DELETEVALUE: and SETKEYVALUE:.");
        });
    }

    void CheckStatement(int n, std::wstring_view statement, std::wstring_view text) {
        text = base::Trim(text);
        // Each prefix is tested once, in the listed order, and stripped when found along with the
        // blanks after it.
        for (std::wstring_view prefix : {L"[KEEP]", L"[64BIT]", L"[32BIT]"})
            if (base::StartsWithNoCase(text, prefix)) text = base::Trim(text.substr(prefix.size()));
        // The key is the text up to the first "<", and its root is the part before the first
        // backslash. "HKEY_CURRENT_USERS\..." gives the root "HKEY_CURRENT_USERS", which is
        // reported; a root not starting with "HK" is not judged.
        const std::wstring key = Upper(text.substr(0, text.find(L'<')));
        const std::wstring root = key.substr(0, key.find(L'\\'));
        if (root.starts_with(L"HK") && !OneOf(kRoots, root))
            Error(n, root + L" is not a registry root Setup knows; it would write under HKEY_LOCAL_MACHINE\\" + root +
                         L". Use HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT or HKEY_USERS.");
        if (statement == L"DELETEVALUE:" && items::FindMarker(text, L"<VALUE>") == npos)
            Error(n, L"DELETEVALUE: needs <VALUE> and the value's name; Setup would skip this line.");
        if (statement != L"SETKEYVALUE:") return;
        if (items::FindMarker(text, L"<VALUE>") == npos || items::FindMarker(text, L"<TO>") == npos)
            Warning(n, L"SETKEYVALUE: needs <VALUE> and <TO>; Setup.exe shows a message and skips this statement");
        const std::size_t type = items::FindMarker(text, L"<TYPE>");
        if (type == npos) return;
        // The type name runs from after "<TYPE>" (6 characters) to the next "<", trimmed and
        // uppercased.
        std::wstring_view rest = text.substr(type + 6);
        const std::wstring name = Upper(rest.substr(0, rest.find(L'<')));
        if (!OneOf(kValueTypes, name))
            Error(n, L"<TYPE>" + name + L" is not a value type Setup writes: use STRING or DWORD.");
    }

    void CheckAssociations() {
        EachLine(Section::Miscellaneous, [&](int n, std::wstring_view line) {
            const std::size_t key = items::FindMarker(line, L"FILETYPEASSOCIATE:");
            if (key == npos) return;
            // "FILETYPEASSOCIATE:" is 18 characters; <WITH> is looked for only after it.
            const std::wstring_view value = line.substr(key + 18);
            CheckTokens(n, line, kAssociationMarkers);
            if (items::FindMarker(value, L"<WITH>") == npos)
                Error(n, L"FILETYPEASSOCIATE: needs <WITH> and the program that opens the files; Setup would skip "
                         L"this line.");
        });
    }

    // The type is compared as written after the colon: "TYPE: PATCH" would
    // install as an application.
    bool IsPatch() {
        bool patch = false;
        EachLine(Section::ProgramInfo, [&](int, std::wstring_view line) {
            // The last TYPE: line decides, and only the exact uppercase text "PATCH" after the
            // colon counts.
            if (base::StartsWithNoCase(line, L"TYPE:")) patch = base::UpperCase(line.substr(5)) == L"PATCH";
        });
        return patch;
    }

    void CheckType() {
        EachLine(Section::ProgramInfo, [&](int n, std::wstring_view line) {
            if (!base::StartsWithNoCase(line, L"TYPE:")) return;
            const std::wstring type = base::UpperCase(line.substr(5));
            if (!OneOf(kInstallTypes, type))
                Error(n, L"TYPE:" + std::wstring(line.substr(5)) +
                             L" is not a type Setup knows, so the package would install as an application. Write "
                             L"TYPE:APPLICATION, TYPE:APPWITHUPGRADE, TYPE:UPGRADEONLY or TYPE:PATCH, without blanks.");
        });
    }

    // The version the Add/Remove Programs entry shows and upgrades compare:
    // numbers and dots, then at most "alpha" or "beta" with a number.  A
    // patch's version names the patch ("App 2.1 Fix"); nothing compares it.
    void CheckVersion() {
        if (IsPatch()) return;
        EachLine(Section::ProgramInfo, [&](int n, std::wstring_view line) {
            if (!base::StartsWithNoCase(line, L"VERSION:")) return;
            // "VERSION:" is 8 characters; digits then counts the leading run of digits and dots,
            // so "1.2 BETA2" gives the number "1.2".
            const std::wstring version = Upper(line.substr(8));
            std::size_t digits = 0;
            while (digits < version.size() && ((version[digits] >= L'0' && version[digits] <= L'9') ||
                                               version[digits] == L'.'))
                ++digits;
            const std::wstring number = version.substr(0, digits);
            // The rest is trimmed, a dash is dropped, then ALPHA or BETA, leaving digits only: "
            // BETA2" leaves "2", which passes, while "RC1" fails.
            std::wstring suffix = Upper(std::wstring_view(version).substr(digits));
            if (suffix.starts_with(L"-")) suffix = Upper(std::wstring_view(suffix).substr(1));
            for (std::wstring_view word : {L"ALPHA", L"BETA"})
                if (suffix.starts_with(word)) suffix = suffix.substr(word.size());
            const bool suffixOk = std::all_of(suffix.begin(), suffix.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
                                  (suffix.empty() || digits < version.size());
            const bool numberOk = !number.empty() && number.front() != L'.' && number.back() != L'.' &&
                                  number.find(L"..") == std::wstring::npos &&
                                  std::count(number.begin(), number.end(), L'.') <= 3;
            if (!numberOk || !suffixOk)
                Error(n, L"VERSION:" + std::wstring(base::Trim(line.substr(8))) +
                             L" is not a version Setup can compare with another: write up to four numbers with dots "
                             L"between them (1.2.3.4), with alpha or beta after them if wanted (1.2 beta2).");
        });
    }

    // The name becomes the program's folder and the file names of its
    // records.
    void CheckName() {
        EachLine(Section::ProgramInfo, [&](int n, std::wstring_view line) {
            if (!base::StartsWithNoCase(line, L"NAME:")) return;
            const std::wstring_view name = base::Trim(line.substr(5));
            // Control characters below 0x20 and the characters Windows forbids in file names make
            // the name unusable for the folder and records.
            const bool bad = std::any_of(name.begin(), name.end(), [](wchar_t c) {
                return c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != npos;
            });
            if (bad)
                Error(n, L"NAME:" + std::wstring(name) +
                             L" holds a character a file name cannot hold (\\ / : * ? \" < > | or a control "
                             L"character); Setup names the program's folder and records after it.");
        });
    }

    // Both tables are held by reference and must outlive the Finder.
    const DefinitionLines& lines_;
    const SectionTable& table_;
    std::vector<CheckProblem> found_;
    // Lines of unknown tags and of the spans they enclose, which every check run through EachLine
    // skips.
    std::set<int> named_;
    // The uppercased exact install targets that Installed matches shortcut and program paths
    // against.
    std::vector<std::wstring> installed_;
    // Uppercased folder prefixes taken from wildcard targets, matched by prefix.
    std::vector<std::wstring> installedFolders_;
};

}  // namespace

// Lists the marker and keyword words each item section accepts, from the same tables the checks
// use; sections without items get an empty list.
std::vector<std::wstring_view> ItemSectionWords(Section section) {
    std::vector<std::wstring_view> words;
    const auto add = [&words](auto list) { words.insert(words.end(), list.begin(), list.end()); };
    switch (section) {
        case Section::Install:
            add(kFileMarkers);
            // Install lines may also be the mode lines that set how the file lines after them
            // behave.
            add(std::array<std::wstring_view, 2>{L"ERRORGENERATE:", L"OVERWRITE:"});
            break;
        case Section::UpgradeFiles: add(kUpgradeFileMarkers); break;
        case Section::Links: add(kLinkMarkers); break;
        case Section::Registry:
            add(kStatements);
            add(kRegistryMarkers);
            break;
        case Section::UninstallRegistry:
            add(kStatements);
            add(kUninstallRegistryMarkers);
            break;
        case Section::RunPrograms: add(kRunMarkers); break;
        default: break;
    }
    return words;
}

// A fresh Finder per call, so the collected state never carries over between definitions.
std::vector<CheckProblem> FindLineFaults(const DefinitionLines& lines, const SectionTable& table) {
    return Finder(lines, table).Run();
}

}  // namespace definition
