/*
 * Reads and rewrites the installed-patches record. Each line is split at the first separator into
 * a trimmed name and version. RemovePatchLine reads the record with automatic code-page detection
 * and drops the first line matching both name and version. It then drops blank lines and writes
 * the rest in the same code page to a ".new" file that replaces the record in one move. Afterwards
 * it sets the record back to hidden and read-only.
 */
#include "records/installed_patches.h"

#include <windows.h>

#include "base/errors.h"
#include "base/text.h"
#include "definition/definition_lines.h"
#include "fileio/code_pages.h"
#include "fileio/text_files.h"

namespace records {

namespace {

// Without a separator, find returns npos and the whole trimmed line counts as the name.
std::wstring_view NamePart(std::wstring_view line) { return base::Trim(line.substr(0, line.find(kPatchSeparator))); }

std::wstring_view VersionPart(std::wstring_view line) {
    const std::size_t separator = line.find(kPatchSeparator);
    // Without a separator, the version is empty, so such a line matches only an empty version.
    return separator == std::wstring_view::npos ? std::wstring_view{}
                                                : base::Trim(line.substr(separator + kPatchSeparator.size()));
}

constexpr DWORD kRecordAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;

}  // namespace

bool PatchNameRecorded(const std::vector<std::wstring>& lines, std::wstring_view name) {
    const std::wstring_view wanted = base::Trim(name);
    for (const std::wstring& line : lines)
        if (base::EqualsNoCase(NamePart(line), wanted)) return true;
    return false;
}

std::vector<std::wstring> LinesWithoutPatch(const std::vector<std::wstring>& lines, std::wstring_view name,
                                            std::wstring_view version, bool& removed) {
    // Only the first matching line goes; an identical second line stays recorded.
    removed = false;
    std::vector<std::wstring> kept;
    for (const std::wstring& line : lines) {
        if (!removed && base::EqualsNoCase(NamePart(line), base::Trim(name)) &&
            base::EqualsNoCase(VersionPart(line), base::Trim(version))) {
            removed = true;
            continue;
        }
        kept.push_back(line);
    }
    return kept;
}

PatchLineRemoval RemovePatchLine(const std::wstring& folder, std::wstring_view name, std::wstring_view version) {
    const std::wstring path = folder + L"\\" + kInstalledPatchesName;
    // A missing record counts as NotRecorded, not as a failure.
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return PatchLineRemoval::NotRecorded;
    const std::wstring next = path + L".new";
    try {
        fileio::TextFiles files;
        const fileio::FileContents contents = files.GetContents(path, fileio::kCodePageAuto);
        bool removed = false;
        std::vector<std::wstring> lines =
            LinesWithoutPatch(definition::SplitDefinitionLines(contents.text), name, version, removed);
        if (!removed) return PatchLineRemoval::NotRecorded;
        // Blank lines are removed only once a match was found; if nothing else is left, the record
        // is deleted below.
        std::erase_if(lines, [](const std::wstring& line) { return base::Trim(line).empty(); });
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (lines.empty()) {
            if (::DeleteFileW(path.c_str())) return PatchLineRemoval::RecordDeleted;
            ::SetFileAttributesW(path.c_str(), kRecordAttributes);
            return PatchLineRemoval::Failed;
        }
        const int slot = files.FreeSlot();
        files.OpenForOutput(next, slot, contents.codePage, true);
        for (const std::wstring& line : lines) files.WriteText(slot, line, contents.codePage, true);
        files.Close(slot);
        // MOVEFILE_WRITE_THROUGH makes the call return only after the move is flushed to disk;
        // until then the old record is still complete.
        const bool replaced =
            ::MoveFileExW(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        ::SetFileAttributesW(path.c_str(), kRecordAttributes);
        // When the move fails, the old record stays and the leftover ".new" file is removed.
        if (!replaced) ::DeleteFileW(next.c_str());
        return replaced ? PatchLineRemoval::Removed : PatchLineRemoval::Failed;
    } catch (const base::RuntimeError&) {
        ::DeleteFileW(next.c_str());
        ::SetFileAttributesW(path.c_str(), kRecordAttributes);
        return PatchLineRemoval::Failed;
    }
}

}  // namespace records
