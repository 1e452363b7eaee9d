// <RUNPROGRAMS>: "command[<NOWAIT>][<NARUNASNA>]", one program per line.
#include <algorithm>

#include "base/text.h"
#include "definition/items_sections.h"

namespace definition::items {

void ParseRunProgramSection(SectionLines lines, InstallItems& items) {
    for (const std::wstring& raw : lines) {
        const std::wstring_view line = base::Trim(raw);
        if (line.empty()) continue;
        const std::size_t noWait = FindMarker(line, L"<NOWAIT>");
        const std::size_t naRunAsNa = FindMarker(line, L"<NARUNASNA>");

        RunProgramItem item;
        std::wstring_view command = base::Trim(line.substr(0, std::min(noWait, naRunAsNa)));
        // One leading backslash is the authoring tool's way of writing a
        // path; two start a network share and stay.
        if (command.starts_with(L'\\') && !command.starts_with(L"\\\\")) command.remove_prefix(1);
        item.Command = std::wstring(command);
        item.Wait = noWait == std::wstring_view::npos;
        item.NaRunAsNa = naRunAsNa != std::wstring_view::npos;
        items.RunPrograms.push_back(std::move(item));
    }
}

}  // namespace definition::items
