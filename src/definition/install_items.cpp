/*
 * Cuts each item section out of the definition's lines and hands it to that section's parser, all
 * filling one InstallItems in a fixed order. Section bounds from ItemSectionsOf become spans over
 * the caller's lines, so blanking "<UPGRADEFOLDER>" lines edits those lines in place. Faults leave
 * as ItemsError; for <INSTALL> and <LINKS>, the section-relative line is turned into a definition
 * line on the way out.
 */
#include "definition/install_items.h"

#include <algorithm>

#include "definition/items_messages.h"
#include "definition/definition_errors.h"
#include "definition/items_sections.h"
#include "definition/setting_values.h"

namespace definition {
namespace items {

// Always throws, with exit code 2, so a caller never continues past it.
void FailWith(const wchar_t* message) { throw ItemsError{message, 2}; }

int IntegerOrFail(std::wstring_view text) {
    try {
        return IntegerValue(text);
    } catch (const DefinitionError&) {
        // A DefinitionError from IntegerValue becomes the missing-values ItemsError, so the
        // section parsers only ever see ItemsError.
        FailWith(kMissingValuesMessage);
    }
}

}  // namespace items

namespace {

// The lines strictly between a section's tags; none when a tag is missing.
// With blankUpgradeFolder, lines that need the folder of an installed version
// that does not exist are emptied first.
items::SectionLines Content(std::vector<std::wstring>& lines, SectionBounds bounds,
                            bool blankUpgradeFolder) {
    // A bound of zero or less means that tag is missing.
    if (bounds.start <= 0 || bounds.end <= 0) return {};
    const std::size_t first = static_cast<std::size_t>(bounds.start);  // index of line start + 1
    // Example: start 5, end 9 gives indices 5 to 7, the lines strictly between the tags; end is
    // clamped to lines.size().
    const std::size_t end = std::min(static_cast<std::size_t>(bounds.end) - 1, lines.size());
    if (first >= end) return {};
    if (blankUpgradeFolder) {
        for (std::size_t i = first; i < end; ++i)
            if (items::FindMarker(lines[i], L"<UPGRADEFOLDER>") != std::wstring_view::npos)
                lines[i].clear();
    }
    // The span points into lines, so it is valid only while that vector is not resized.
    return items::SectionLines(lines.data() + first, end - first);
}

}  // namespace

ItemSections ItemSectionsOf(const SectionTable& table) {
    ItemSections s;
    s.PublisherInfo = table[Section::PublisherInfo];
    s.UpgradeFiles = table[Section::UpgradeFiles];
    s.Install = table[Section::Install];
    s.Links = table[Section::Links];
    s.Registry = table[Section::Registry];
    s.UninstallFiles = table[Section::UninstallFiles];
    s.UninstallRegistry = table[Section::UninstallRegistry];
    s.Disclaimer = table[Section::Disclaimer];
    s.RunPrograms = table[Section::RunPrograms];
    s.UninstallRunPrograms = table[Section::UninstallRunPrograms];
    return s;
}

InstallItems ParseInstallItems(std::vector<std::wstring>& lines, const ItemSections& sections,
                               const ItemsContext& context) {
    InstallItems result;
    const bool blank = context.NoUpgradeFolder;
    try {
        items::ParseFileSection(Content(lines, sections.Install, blank), context, result);
    } catch (ItemsError& error) {
        if (error.line > 0) error.line += sections.Install.start;
        throw;
    }
    items::ParseUpgradeFileSection(Content(lines, sections.UpgradeFiles, blank), context, result);
    try {
        items::ParseLinkSection(Content(lines, sections.Links, blank), result);
    } catch (ItemsError& error) {
        if (error.line > 0) error.line += sections.Links.start;
        throw;
    }
    items::ParseRegistrySection(Content(lines, sections.Registry, blank), context, result);
    items::ParseUninstallFileSection(Content(lines, sections.UninstallFiles, blank), result);
    items::ParseUninstallRegistrySection(Content(lines, sections.UninstallRegistry, blank), result);
    items::ParseDisclaimerSection(Content(lines, sections.Disclaimer, blank), context, result);
    items::ParseRunProgramSection(Content(lines, sections.RunPrograms, blank), result);
    items::ParseUninstallRunProgramSection(Content(lines, sections.UninstallRunPrograms, blank),
                                           result);
    // Passes false, so <PUBLISHERINFO> lines holding "<UPGRADEFOLDER>" are never emptied.
    items::ParsePublisherSection(Content(lines, sections.PublisherInfo, false), result);
    return result;
}

}  // namespace definition
