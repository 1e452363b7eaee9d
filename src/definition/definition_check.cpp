/*
 * Runs the package check over a definition text and returns every problem found, sorted by line.
 * CheckDefinition splits the text and scans the section tags once. It then hands the lines and
 * table to independent checks: section pairing, unknown keys, missing payload, item paths,
 * shortcuts, single-line faults and finally the settings parser. Each check appends CheckProblem
 * records to one shared vector, where a false third field marks a warning. The settings parse runs
 * only when the section check found nothing. A fault it cannot place is located by bisecting the
 * text.
 */
#include "definition/definition_check.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "definition/block_parsers.h"
#include "definition/definition_errors.h"
#include "definition/install_items.h"
#include "definition/item_paths.h"
#include "definition/items_sections.h"
#include "definition/line_faults.h"
#include "definition/program_settings_parser.h"
#include "definition/section_parsers.h"
#include "definition/sections.h"

namespace definition {

namespace {

std::wstring Upper(std::wstring_view text) { return base::UpperCase(base::Trim(text)); }

void CheckSections(const SectionTable& table, std::vector<CheckProblem>& problems) {
    for (const SectionTag& tag : kSectionTags) {
        const SectionBounds bounds = table[tag.section];
        const std::wstring start(tag.startTag), end(tag.endTag);
        // "MSGONSTARTUP:text" alone is a one-line message, not an open block.
        const bool messageKey = tag.section == Section::MsgOnStartup || tag.section == Section::MsgOnFolderChange ||
                                tag.section == Section::MsgOnSuccessEnd;
        // Such a message key with no closer is passed over entirely, so no unclosed fault is
        // reported for it.
        if (bounds.start > 0 && bounds.end == 0 && messageKey) continue;
        if (bounds.start > 0 && bounds.end == 0)
            problems.push_back({bounds.start, start + L" is not closed: " + end + L" is missing"});
        else if (bounds.start == 0 && bounds.end > 0)
            problems.push_back({bounds.end, end + L" closes a section that never opened: " + start + L" is missing"});
        else if (bounds.start > 0 && bounds.end < bounds.start)
            problems.push_back({bounds.end, end + L" comes before " + start + L" (line " +
                                                std::to_wstring(bounds.start) + L")"});
    }
    for (Section required : {Section::ProgramInfo, Section::Install}) {
        // Only a section with neither tag is called missing; a section with just one tag was
        // already reported above.
        if (table[required].start == 0 && table[required].end == 0) {
            // Relies on kSectionTags listing the tags in the order of Section's values.
            const SectionTag& tag = kSectionTags[static_cast<std::size_t>(required)];
            problems.push_back({0, L"the " + std::wstring(tag.startTag) + L" section is missing"});
        }
    }
}

// "KEY:" at the start of a line, as the key sections write them.
std::wstring KeyOf(std::wstring_view line) {
    const std::wstring upper = Upper(line);
    const std::size_t colon = upper.find(L':');
    // Only A–Z, 0–9 and underscore may precede the colon, so "NAME: x" gives "NAME:" but "NO KEY:
    // x" gives an empty key. The colon is kept in the result.
    if (colon == std::wstring::npos || colon == 0) return {};
    for (std::size_t i = 0; i < colon; ++i) {
        const wchar_t c = upper[i];
        if (!((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_')) return {};
    }
    return upper.substr(0, colon + 1);
}

bool InsideMessageBlock(const SectionTable& table, int n) {
    for (Section block : {Section::MsgOnStartup, Section::MsgOnFolderChange, Section::MsgOnSuccessEnd}) {
        const SectionBounds b = table[block];
        // Lines after a message block's opening line, up to and including its closing line, are
        // message text, so they are never taken for keys.
        if (b.Exists() && n > b.start && n <= b.end) return true;
    }
    return false;
}

// The blocks a key section may hold: their lines carry keys of their own.
struct KeyBlock {
    std::wstring_view opener, closer;
    // Returns the known inner keys; CheckBlock calls it once for each block it meets.
    std::vector<std::wstring> (*keys)();
};
const KeyBlock kKeyBlocks[] = {
    {L"CUSTOMPREREQUISITE:", L"/CUSTOMPREREQUISITE", CustomPrerequisiteKeyNames},
    {L"TASKSCHEDULERITEM:", L"/TASKSCHEDULERITEM", TaskSchedulerItemKeyNames},
    {L"ACLITEM:", L"/ACLITEM", AclItemKeyNames},
};

// The keys of a block's lines that its reader passes over; the line that
// closes the block, or the section's end when the block is never closed
// (the settings check names that fault).
int CheckBlock(const DefinitionLines& lines, const std::wstring& key, int n, int sectionEnd,
               std::vector<CheckProblem>& problems) {
    for (const KeyBlock& block : kKeyBlocks) {
        if (key != block.opener) continue;
        const std::vector<std::wstring> known = block.keys();
        for (int m = n + 1; m < sectionEnd; ++m) {
            const std::wstring_view line = LineAt(lines, m);
            // The closer is found anywhere in the upper-cased line, and that line is not
            // key-checked.
            if (Upper(line).find(block.closer) != std::wstring::npos) return m;
            const std::wstring inner = KeyOf(line);
            if (!inner.empty() && std::find(known.begin(), known.end(), inner) == known.end())
                problems.push_back({m, L"unknown key " + inner + L" in " + std::wstring(block.opener) +
                                           L": Setup.exe ignores it", false});
        }
        // For an unclosed block, the caller's loop resumes at sectionEnd and stops, so no line
        // after the opener is checked against the section's own keys.
        return sectionEnd;
    }
    // A key that opens no block returns n unchanged, so the caller goes on to the next line.
    return n;
}

}  // namespace

std::vector<CheckProblem> FindUnknownKeys(const DefinitionLines& lines, const SectionTable& table) {
    std::vector<CheckProblem> problems;
    // Only these four sections are key-checked, each against the key names its table accepts.
    struct Keyed {
        Section section;
        std::vector<std::wstring_view> keys;
    } const sections[] = {{Section::ProgramInfo, detail::ProgramInfoKeyNames()},
                          {Section::Gui, detail::GuiKeyNames()},
                          {Section::Prerequisites, detail::PrerequisiteKeyNames()},
                          {Section::Miscellaneous, detail::MiscellaneousKeyNames()}};
    for (const Keyed& keyed : sections) {
        const SectionBounds bounds = table[keyed.section];
        // A section with a missing or reversed tag is skipped here, since CheckSections already
        // reports it.
        if (!bounds.Exists() || bounds.end < bounds.start) continue;
        // Runs from start+1 to end-1, so the tag lines themselves are never read as keys.
        for (int n = bounds.start + 1; n < bounds.end; ++n) {
            if (InsideMessageBlock(table, n)) continue;
            const std::wstring key = KeyOf(LineAt(lines, n));
            if (key.empty()) continue;
            if (std::find(keyed.keys.begin(), keyed.keys.end(), key) != keyed.keys.end()) {
                // A known key that opens a block makes the loop jump to the block's closing line,
                // so the inner lines are checked against the block's own list instead of the
                // section's.
                n = CheckBlock(lines, key, n, bounds.end, problems);
                continue;
            }
            const SectionTag& tag = kSectionTags[static_cast<std::size_t>(keyed.section)];
            problems.push_back({n, L"unknown key " + key + L" in " + std::wstring(tag.startTag) + L": Setup.exe ignores it",
                                false});
        }
    }
    return problems;
}

namespace {

// Every <INSTALL> source must lie in the package: Setup.exe refuses a package
// without one before its first screen, unless the item's error mode lets the
// installation go on without it.
void CheckPayload(const DefinitionLines& lines, const SectionTable& table, const std::wstring& packageFolder,
                  const PathExists& exists, std::vector<CheckProblem>& problems) {
    std::vector<MissingPayload> missing;
    try {
        ItemsContext context;
        context.SetupFolder = packageFolder;
        missing = FindMissingPayload(lines, table[Section::Install], context, exists);
    } catch (const ItemsError& error) {
        // Setup.exe stops on it when it reads the items.
        problems.push_back({error.line, error.message});
        // An items error ends this check, and no missing payload is reported after it.
        return;
    }
    for (const MissingPayload& m : missing) {
        std::wstring text = std::wstring(m.folder ? L"payload folder" : L"payload file") + L" not found: " + m.path;
        if (m.mayBeMissing) text += L" (its error mode lets Setup.exe go on without it, ending with exit code 39)";
        // A source whose error mode allows its absence becomes a warning; any other missing source
        // is fatal.
        problems.push_back({m.line, std::move(text), !m.mayBeMissing});
    }
}

// Shortcuts whose name or subfolder leads out of their folder: Setup.exe
// refuses the definition when it reads the items.
void CheckLinks(const DefinitionLines& lines, SectionBounds bounds, std::vector<CheckProblem>& problems) {
    // Nothing to parse without a start tag or with no line between the two tags.
    if (bounds.start <= 0 || bounds.end <= bounds.start + 1) return;
    const std::size_t first = static_cast<std::size_t>(bounds.start);
    const std::size_t end = std::min(static_cast<std::size_t>(bounds.end) - 1, lines.size());
    if (first >= end) return;
    InstallItems items;
    try {
        items::ParseLinkSection(items::SectionLines(lines.data() + first, end - first), items);
    } catch (const ItemsError& error) {
        // The parser counts lines within the span, so adding the start tag's line turns its number
        // into a file line.
        problems.push_back({error.line + bounds.start, error.message + L" (key " + error.key + L")"});
    }
}

// The settings parser stops at the first fault without a line: the line is
// the first one that, with every later line left out, makes it stop.
int LineOfFault(const DefinitionLines& lines, const std::function<bool(const DefinitionLines&)>& fails) {
    int good = 0, bad = LineCount(lines);
    while (bad - good > 1) {
        const int middle = (good + bad) / 2;
        DefinitionLines cut = lines;
        const SectionTable tags = ScanSections(lines);
        for (int n = middle + 1; n <= LineCount(cut); ++n) {
            bool tagLine = false;
            for (const SectionTag& tag : kSectionTags)
                if (tags[tag.section].start == n || tags[tag.section].end == n) tagLine = true;
            // Section tag lines are kept so the cut text still has its sections. Other lines are
            // cleared rather than erased, so line numbers stay the same.
            if (!tagLine) LineAt(cut, n).clear();
        }
        (fails(cut) ? bad : good) = middle;
    }
    return bad;
}

void CheckSettings(const DefinitionLines& lines, std::vector<CheckProblem>& problems) {
    // Parses a copy with both passes and a fixed context: system major version 10, warnings
    // discarded, and a random source that always yields 0. This keeps repeated parses of cut texts
    // comparable.
    const auto parse = [](const DefinitionLines& text) -> std::optional<DefinitionError> {
        DefinitionLines copy = text;
        ParseContext context;
        context.osMajor = 10;
        context.showWarning = [](std::wstring_view) {};
        context.randomUnit = [] { return 0.0; };
        try {
            const SectionTable table = FindSections(copy);
            ProgramSettings settings;
            ParseProgramSettings(1, copy, table, context, settings);
            ParseProgramSettings(2, copy, table, context, settings);
        } catch (const DefinitionError& error) {
            return error;
        }
        return std::nullopt;
    };
    const std::optional<DefinitionError> error = parse(lines);
    if (!error) return;
    // A fault the parser placed needs no search.
    const int line = error->line > 0 ? error->line : LineOfFault(lines, [&parse](const DefinitionLines& cut) {
        return parse(cut).has_value();
    });
    // Only the first fault is reported, because the parser stops there.
    problems.push_back({line, error->message});
}

}  // namespace

std::vector<CheckProblem> CheckDefinition(std::wstring_view text, const std::wstring& packageFolder,
                                          const PathExists& exists) {
    const DefinitionLines lines = SplitDefinitionLines(text);
    const SectionTable table = ScanSections(lines);
    std::vector<CheckProblem> problems;
    CheckSections(table, problems);
    // Captured before the other checks append, so the settings parse depends on the section check
    // alone.
    const bool sectionsReadable = problems.empty();
    for (CheckProblem& problem : FindUnknownKeys(lines, table)) problems.push_back(std::move(problem));
    CheckPayload(lines, table, packageFolder, exists, problems);
    for (const DefinitionError& fault : FindItemPathFaults(lines, table)) problems.push_back({fault.line, fault.message});
    CheckLinks(lines, table[Section::Links], problems);
    for (CheckProblem& fault : FindLineFaults(lines, table)) problems.push_back(std::move(fault));
    if (sectionsReadable) CheckSettings(lines, problems);
    // stable_sort keeps problems on the same line in the order the checks added them; problems
    // without a line (0) come first.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const CheckProblem& a, const CheckProblem& b) { return a.line < b.line; });
    return problems;
}

}  // namespace definition
