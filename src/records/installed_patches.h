// The installed-patches record "kvxpatch.dat" in a program's folder: one
// line per applied patch, its name, "/*\" and its version text.  Patches
// of one program may record one name with different versions, so a
// patch's own line is told by both.  Each patch's removal takes its own
// line out, so that the others stay recorded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace records {

inline constexpr wchar_t kInstalledPatchesName[] = L"kvxpatch.dat";
inline constexpr std::wstring_view kPatchSeparator = L"/*\\";

// A name is recorded when a line's text before the first "/*\", trimmed,
// equals it (trimmed, ignoring case).
bool PatchNameRecorded(const std::vector<std::wstring>& lines, std::wstring_view name);

// The lines without the first one recording this name with this version
// (both trimmed, ignoring case); `removed` says whether there was one.
std::vector<std::wstring> LinesWithoutPatch(const std::vector<std::wstring>& lines, std::wstring_view name,
                                            std::wstring_view version, bool& removed);

enum class PatchLineRemoval { NotRecorded, Removed, RecordDeleted, Failed };

// Takes the patch's line out of the folder's record, in the record's own
// encoding, hidden and read-only as before; the record goes when no patch
// is left in it.  The rewritten record replaces the old one in one step, so
// that a removal stopped half-way loses no other patch's line.
PatchLineRemoval RemovePatchLine(const std::wstring& folder, std::wstring_view name, std::wstring_view version);

}  // namespace records
