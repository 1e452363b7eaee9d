/*
 * Finds the <INSTALL> sources that are absent. The item parser reads the section's body lines, and
 * lines without a literal source are passed over. Each other source is reduced to the file or
 * folder to look for, then handed to the caller's exists test. Parser errors are rethrown with
 * their line moved into the definition's numbering.
 */
#include "definition/payload_check.h"

#include "base/text.h"
#include "definition/items_sections.h"

namespace definition {

namespace {

constexpr std::wstring_view kRecursive = L"<RECURSIVE>";

struct SourcePlace {
    std::wstring path;
    bool folder = false;
};

// Where a file line's source lies: the file itself, or for a pattern or a
// recursive copy the folder it is taken from.
SourcePlace PlaceOf(std::wstring path) {
    SourcePlace place;
    if (base::EndsWithNoCase(path, kRecursive)) {
        path = base::TrimmedCopy(std::wstring_view(path).substr(0, path.size() - kRecursive.size()));
        place.folder = true;
    }
    const std::size_t slash = path.rfind(L'\\');
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    // Only a wildcard in the last name makes a folder: "C:\pkg\bin\*.dll" is looked for as the
    // folder "C:\pkg\bin", and a bare "*.dll" as an empty path.
    if (path.find_first_of(L"*?", nameStart) != std::wstring::npos) {
        path.resize(slash == std::wstring::npos ? 0 : slash);
        place.folder = true;
    }
    place.path = std::move(path);
    return place;
}

bool NamesPlaceholder(std::wstring_view sourceText) {
    // The marker is dropped first because its own '<' would otherwise count as a placeholder.
    if (base::EndsWithNoCase(sourceText, kRecursive)) sourceText.remove_suffix(kRecursive.size());
    return sourceText.find(L'<') != std::wstring_view::npos;
}

}  // namespace

std::vector<MissingPayload> FindMissingPayload(const DefinitionLines& lines, SectionBounds install,
                                               const ItemsContext& context, const PathExists& exists) {
    std::vector<MissingPayload> missing;
    if (!install.Exists() || install.end <= install.start + 1) return missing;
    const std::size_t first = static_cast<std::size_t>(install.start);
    const std::size_t end = std::min(static_cast<std::size_t>(install.end) - 1, lines.size());
    if (first >= end) return missing;
    std::vector<items::FileLine> fileLines;
    try {
        fileLines = items::ReadFileLines({lines.data() + first, end - first}, context);
    } catch (ItemsError& error) {
        // A positive error line counts from the first body line, so adding the tag's line gives
        // the definition's line; 0 or less is left as it is.
        if (error.line > 0) error.line += install.start;
        throw;
    }
    for (const items::FileLine& fileLine : fileLines) {
        if (fileLine.updateHelper || fileLine.sourceText.empty() || NamesPlaceholder(fileLine.sourceText)) continue;
        SourcePlace place = PlaceOf(fileLine.item.SourcePath);
        if (exists(place.path, place.folder)) continue;
        missing.push_back({install.start + 1 + static_cast<int>(fileLine.index), std::move(place.path), place.folder,
                           fileLine.item.ErrorMode <= 0});
    }
    return missing;
}

}  // namespace definition
