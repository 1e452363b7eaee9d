// <UNINSTALLFILES> and <UNINSTALLRUNPROGRAMS>: what the uninstaller must
// leave, what else it removes, and what it runs.
#include "base/text.h"
#include "definition/items_messages.h"
#include "definition/items_sections.h"

namespace definition::items {

// The uninstaller keeps at most this many named files.
constexpr std::size_t kKeepFileLimit = 10;

void ParseUninstallFileSection(SectionLines lines, InstallItems& items) {
    for (const std::wstring& raw : lines) {
        const std::wstring_view line = base::Trim(raw);
        if (line.empty()) continue;
        if (!base::StartsWithNoCase(line, L"KEEP:")) {
            items.ExtraUninstallFiles.emplace_back(line);
            continue;
        }
        if (FindMarker(line, L"*.") != std::wstring_view::npos ||
            items.KeepFiles.size() == kKeepFileLimit)
            FailWith(kKeepStatementsMessage);
        items.KeepFiles.push_back(base::TrimmedCopy(line.substr(5)));
    }
}

void ParseUninstallRunProgramSection(SectionLines lines, InstallItems& items) {
    for (const std::wstring& raw : lines) {
        const std::wstring_view line = base::Trim(raw);
        if (!line.empty()) items.UninstallRunPrograms.emplace_back(line);
    }
}

}  // namespace definition::items
