// The parsers of the single item sections, each over the lines strictly
// between the section's tags (already emptied where "<UPGRADEFOLDER>" had
// to go).  Shared by install_items.cpp and the unit tests.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "definition/install_items.h"

namespace definition::items {

using SectionLines = std::span<const std::wstring>;

// Markers are matched without regard to case; searching from npos finds nothing.
inline std::size_t FindMarker(std::wstring_view text, std::wstring_view marker,
                              std::size_t from = 0) {
    if (from > text.size()) return std::wstring_view::npos;
    return base::FindNoCase(text, marker, from);
}

[[noreturn]] void FailWith(const wchar_t* message);
// The integer after a key or marker; a number beyond the 16-bit range ends
// the run with the missing-values message.
int IntegerOrFail(std::wstring_view text);

// One line of <INSTALL> that names a file ("source<TO>target"), as the
// file section's parser reads it.
struct FileLine {
    std::size_t index;       // in the section's lines
    std::wstring_view sourceText; // trimmed, as written before "<TO>"; a view of the caller's line
    FileItem item;           // empty for the internet-update helper's line
    bool updateHelper;       // the startup handles that program, not the file phase
};
// A word of a file line's "<FLAGS>" list that Setup.exe acts on.
bool IsFileFlag(std::wstring_view word);

std::vector<FileLine> ReadFileLines(SectionLines lines, const ItemsContext& context);
void ParseFileSection(SectionLines lines, const ItemsContext& context, InstallItems& items);
void ParseUpgradeFileSection(SectionLines lines, const ItemsContext& context, InstallItems& items);
void ParseLinkSection(SectionLines lines, InstallItems& items);
void ParseRegistrySection(SectionLines lines, const ItemsContext& context, InstallItems& items);
void ParseUninstallRegistrySection(SectionLines lines, InstallItems& items);
void ParseUninstallFileSection(SectionLines lines, InstallItems& items);
void ParseUninstallRunProgramSection(SectionLines lines, InstallItems& items);
void ParseRunProgramSection(SectionLines lines, InstallItems& items);
void ParseDisclaimerSection(SectionLines lines, const ItemsContext& context, InstallItems& items);
void ParsePublisherSection(SectionLines lines, InstallItems& items);

}  // namespace definition::items
