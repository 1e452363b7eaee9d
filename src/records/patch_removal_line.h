// The line a patch adds to the "<RUNPROGRAMS>" section of the program it
// patches ("<uninstaller> <patch's record> /AUTO"), so that
// removing the program removes the patch first; and its taking out again
// when the patch is removed on its own, so that the program's record no
// longer runs a removal that has nothing left to remove.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// The program's record lines with the removal line right after its
// "<RUNPROGRAMS>" line, or in a new section before the end line when it
// has none.
std::vector<std::wstring> LinesWithPatchRemoval(const std::vector<std::wstring>& lines, const std::wstring& removal);

// Whether a line runs the removal of this patch record: an uninstaller
// (".exe"), a blank, the record's path and " /AUTO" (trimmed, ignoring case).
bool RunsPatchRemoval(std::wstring_view line, std::wstring_view patchRecord);

// The program's record lines without the lines of its "<RUNPROGRAMS>"
// section that run this patch record's removal.  A section left empty goes
// too, with the empty line after it: the record's writer never writes an
// empty section, so a patch made it, and the record is again what it was
// before that patch.  Every other line stays as it is.  `removed` says
// whether a line was taken out.
std::vector<std::wstring> LinesWithoutPatchRemoval(const std::vector<std::wstring>& lines,
                                                   std::wstring_view patchRecord, bool& removed);

enum class PatchRemovalEdit {
    NotThere,       // the program's record is gone or runs no removal of this patch
    Removed,        // the line is out; the record's entry vouches for the new record
    RecordChanged,  // the record was changed since its installation: left alone
    Failed,         // it could not be rewritten: the record is as it was
};

// Takes the patch's removal line out of the program's record, in the
// record's own encoding and with its attributes.  The rewritten record
// replaces the old one in one rename, and while it does the record's
// Add/Remove Programs entry vouches for both (record_digest.h), so a
// removal stopped at any point leaves the old record byte for byte or the
// new one, either of them still obeyed.  `afterReplaced` is called between
// the rename and the entry's new digest (a test build stops there).
PatchRemovalEdit TakeOutPatchRemoval(const std::wstring& programRecord, const std::wstring& patchRecord,
                                     const std::function<void()>& afterReplaced = {});

// Where the rewritten record is made beside the record: one left by a
// removal stopped before its rename goes with the record.
inline std::wstring EditedRecordName(const std::wstring& record) { return record + L".kvxedit"; }

}  // namespace records
