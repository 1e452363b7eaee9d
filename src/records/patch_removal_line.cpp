/*
 * Adds and takes out the line that runs a patch's removal in the patched program's uninstall
 * definition file. The two line editors work on whole line lists and compare tags on upper-cased
 * or trimmed copies, while the lines they copy out are the originals. TakeOutPatchRemoval reads
 * the record through TextFiles, filters it with LinesWithoutPatchRemoval, writes the result to a
 * side file and renames that over the record. Around the rename it keeps the record's Add/Remove
 * Programs digests in step: the side file's digest is stored as the next digest first, and the
 * record's digest is stored after the rename.
 */
#include "records/patch_removal_line.h"

#include <windows.h>

#include <optional>

#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"
#include "definition/definition_lines.h"
#include "fileio/code_pages.h"
#include "fileio/text_files.h"
#include "records/record_digest.h"

namespace records {

namespace {

// Trims first, then erases every quote wherever it stands, so "C:\a b\x.exe" becomes C:\a b\x.exe.
std::wstring WithoutQuotes(std::wstring_view text) {
    std::wstring plain(base::Trim(text));
    std::erase(plain, L'"');
    return plain;
}

bool OpensRunPrograms(const std::wstring& upper) { return upper.find(L"<RUNPROGRAMS>") != std::wstring::npos; }
bool ClosesRunPrograms(const std::wstring& upper) { return upper.find(L"</RUNPROGRAMS>") != std::wstring::npos; }

}  // namespace

std::vector<std::wstring> LinesWithPatchRemoval(const std::vector<std::wstring>& lines, const std::wstring& removal) {
    std::vector<std::wstring> out;
    bool added = false;
    for (const std::wstring& line : lines) {
        const std::wstring upper = base::UpperCase(line);
        // A new section goes before the first line containing "*****END" only when no
        // <RUNPROGRAMS> line came earlier; added keeps it from being inserted twice.
        if (!added && upper.find(L"*****END") != std::wstring::npos) {
            out.insert(out.end(), {L"<RUNPROGRAMS>", removal, L"</RUNPROGRAMS>", L""});
            added = true;
        }
        out.push_back(line);
        // Each line containing <RUNPROGRAMS> is followed by the removal, so an existing section
        // runs it before its other programs; "</RUNPROGRAMS>" does not contain this tag.
        if (OpensRunPrograms(upper)) {
            out.push_back(removal);
            added = true;
        }
    }
    return out;
}

bool RunsPatchRemoval(std::wstring_view line, std::wstring_view patchRecord) {
    const std::wstring record = WithoutQuotes(patchRecord);
    // An empty or quotes-only record name matches no line, so nothing is taken out for it.
    if (record.empty()) return false;
    const std::wstring text = WithoutQuotes(line);
    const std::wstring tail = L" " + record + L" /AUTO";
    if (text.size() <= tail.size() || !base::EndsWithNoCase(text, tail)) return false;
    return base::EndsWithNoCase(base::Trim(std::wstring_view(text).substr(0, text.size() - tail.size())), L".EXE");
}

std::vector<std::wstring> LinesWithoutPatchRemoval(const std::vector<std::wstring>& lines,
                                                   std::wstring_view patchRecord, bool& removed) {
    removed = false;
    std::vector<std::wstring> out;
    bool inSection = false, removedHere = false;
    std::size_t sectionStart = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring upper = base::UpperCase(base::Trim(lines[i]));
        if (!inSection && OpensRunPrograms(upper)) {
            inSection = true;
            removedHere = false;
            // sectionStart is the index the opening tag takes in out, so the section is empty when
            // out holds exactly one more line than that.
            sectionStart = out.size();
        } else if (inSection && ClosesRunPrograms(upper)) {
            inSection = false;
            // A section is dropped only when a removal was taken from it and nothing else is left
            // in it. The opening tag is popped, the closing tag is skipped, and one following
            // blank line goes too, like the blank that LinesWithPatchRemoval writes after a new
            // section.
            if (removedHere && out.size() == sectionStart + 1) {
                out.pop_back();
                if (i + 1 < lines.size() && base::Trim(lines[i + 1]).empty()) ++i;
                continue;
            }
        } else if (inSection && RunsPatchRemoval(lines[i], patchRecord)) {
            removed = removedHere = true;
            continue;
        }
        out.push_back(lines[i]);
    }
    return out;
}

PatchRemovalEdit TakeOutPatchRemoval(const std::wstring& programRecord, const std::wstring& patchRecord,
                                     const std::function<void()>& afterReplaced) {
    // A missing record returns NotThere before any file is touched.
    if (!base::FileExistsPlain(programRecord)) return PatchRemovalEdit::NotThere;
    const std::wstring edited = EditedRecordName(programRecord);
    try {
        fileio::TextFiles files;
        const fileio::FileContents contents = files.GetContents(programRecord, fileio::kCodePageAuto);
        bool removed = false;
        const std::vector<std::wstring> lines =
            LinesWithoutPatchRemoval(definition::SplitDefinitionLines(contents.text), patchRecord, removed);
        // A record changed since its installation is not carried on: its new
        // digest would make the change look genuine.
        std::optional<RecordEntry> entry;
        // The check runs even when nothing was removed, so a record that still matches reaches the
        // settling step below.
        if (CheckRecord(programRecord, &entry) == RecordCheck::Changed)
            return removed ? PatchRemovalEdit::RecordChanged : PatchRemovalEdit::NotThere;
        // A removal of this patch stopped after the rename, run again, finds
        // its line gone and completes the entry's digest.
        if (entry) SettleRecordDigest(*entry, programRecord);
        if (!removed) return PatchRemovalEdit::NotThere;
        // Any copy left by an earlier run that stopped before its rename is deleted before the new
        // one is written.
        base::DeleteFileQuietly(edited);
        const int slot = files.FreeSlot();
        // FreeSlot gives 0 when no file slot is free.
        if (slot == 0) return PatchRemovalEdit::Failed;
        // The record's own code page is reused, so the rewrite keeps its encoding.
        files.OpenForOutput(edited, slot, contents.codePage, true);
        for (const std::wstring& line : lines) files.WriteText(slot, line, contents.codePage, true);
        files.Close(slot);
        // The next digest must be stored before the rename: if the run stops just after it,
        // CheckRecord still accepts the new record by that digest.
        if (entry && !StoreNextRecordDigest(*entry, edited)) {
            base::DeleteFileQuietly(edited);
            return PatchRemovalEdit::Failed;
        }
        // The new record carries the old one's attributes into its place.
        const DWORD attributes = ::GetFileAttributesW(programRecord.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(edited.c_str(), attributes);
        ::SetFileAttributesW(programRecord.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!::MoveFileExW(edited.c_str(), programRecord.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            // When the rename fails, the old record gets its attributes back, and storing its
            // digest again also deletes the waiting next digest.
            if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(programRecord.c_str(), attributes);
            base::DeleteFileQuietly(edited);
            if (entry) StoreRecordDigest(*entry, programRecord);
            return PatchRemovalEdit::Failed;
        }
        if (afterReplaced) afterReplaced();
        // Storing the record's digest ends the replacement by deleting the next digest.
        if (entry) StoreRecordDigest(*entry, programRecord);
        return PatchRemovalEdit::Removed;
    } catch (const base::RuntimeError&) {
        // A read or write error leaves the original record in place, and the partial copy is
        // removed.
        base::DeleteFileQuietly(edited);
        return PatchRemovalEdit::Failed;
    }
}

}  // namespace records
