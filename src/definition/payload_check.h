// The payload a package names: every source of <INSTALL> must lie in the
// package folder.  Setup.exe looks before its first screen, so a package
// copied without its files is refused before anything changes, and the
// package check reports the same list to the author.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "definition/definition_lines.h"
#include "definition/install_items.h"
#include "definition/sections.h"

namespace definition {

// Whether a file (folder false) or a folder (folder true) exists.
using PathExists = std::function<bool(const std::wstring& path, bool folder)>;

struct MissingPayload {
    int line = 0;       // 1-based line of the definition
    std::wstring path;  // the file, or the folder a pattern or "<RECURSIVE>" copies from
    bool folder = false;
    // The item's error mode lets the installation go on without it
    // ("ERRORGENERATE:0", the flag "errorignore", "/NOERRORFILE").
    bool mayBeMissing = false;
    bool operator==(const MissingPayload&) const = default;
};

// The sources of the <INSTALL> section that are not in the package folder
// (context.SetupFolder), read by the item parser itself with the context
// given (error modes, flags, "/NOERRORFILE", the update helper's line, the
// system folder that patterns may not fill).  Sources that begin with or
// hold a placeholder are resolved only later and are not looked for.
// Throws ItemsError when the section itself is faulty.
std::vector<MissingPayload> FindMissingPayload(const DefinitionLines& lines, SectionBounds install,
                                               const ItemsContext& context, const PathExists& exists);

}  // namespace definition
