/*
 * Adds a patch's own removal to the uninstall definition file of the program it patches. ReadLines
 * splits the record into lines and reports the code page it was read in. LinesWithPatchRemoval
 * inserts the patch's run line, and WriteLines writes the result in that same code page to a
 * temporary file, which then replaces the record. Before the replacement the original record and
 * its digest entry go to the journal. Afterwards the digest is stored anew, so the edited record
 * still passes CheckRecord.
 */
#include "engine/patch_removal.h"

#include <windows.h>

#include "base/errors.h"
#include "base/exit_codes.h"
#include "base/text.h"
#include "engine/kept_original.h"
#include "fileio/code_pages.h"
#include "records/record_digest.h"

namespace engine {

using records::CheckRecord;
using records::RecordCheck;
using records::StoreRecordDigest;

namespace {

// Splits at CR, LF or CRLF, keeping empty lines between breaks. For example, "a\r\nb\n" gives "a"
// and "b": a trailing break adds no empty last line, and empty text gives no lines.
std::vector<std::wstring> ReadLines(RunState& s, const std::wstring& path, std::int32_t& codePage) {
    const fileio::FileContents contents = s.files.GetContents(path, fileio::kCodePageAuto);
    codePage = contents.codePage;
    std::vector<std::wstring> lines;
    const std::wstring& text = contents.text;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(L"\r\n", start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        // A CR directly followed by LF is one break. A lone CR or a lone LF is one break each.
        start = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
    }
    return lines;
}

void WriteLines(RunState& s, const std::wstring& path, const std::vector<std::wstring>& lines,
                std::int32_t codePage) {
    const int slot = s.files.FreeSlot();
    // The caller's catch turns this into a cleanup: the temporary file is deleted and the error
    // passed on.
    if (slot == 0) throw base::RuntimeError(67, L"AddPatchUninstallToTarget", L"Too many files");
    s.files.OpenForOutput(path, slot, codePage, true);
    for (const std::wstring& line : lines) s.files.WriteText(slot, line, codePage, true);
    s.files.Close(slot);
}

}  // namespace

void AddPatchUninstallToTarget(RunState& s) {
    // Detection names the patched program's file; without it there is
    // nothing to add the removal to.
    const std::wstring& target = s.old.uninstallDefinitionPath;
    if (target.empty()) return;
    s.log.WriteEvent(L" - BEGIN Modifying uninstall settings file for program we are patching");
    // A patch with no uninstaller name of its own writes a line that runs the found program's
    // uninstaller.
    const std::wstring uninstaller = s.UninstallerExeName.empty() ? s.old.uninstallerPath : s.UninstallerPath;
    const std::wstring temp = base::JoinPath(s.InstallFolder, L"untemp.dat");
    // Read before anything changes, so that the replaced record gets its attributes back.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    try {
        // A record changed since its installation is not carried on: its new
        // digest would make the change look genuine.
        std::optional<records::RecordEntry> entry;
        if (CheckRecord(target, &entry) == RecordCheck::Changed)
            throw base::RuntimeError(75, L"AddPatchUninstallToTarget",
                                     L"The uninstall information was changed since it was installed: " + target);
        // Only the starting value; ReadLines overwrites it with the code page the record was
        // actually read in.
        std::int32_t codePage = fileio::kCodePageUtf16Le;
        const std::vector<std::wstring> lines = ReadLines(s, target, codePage);
        WriteLines(s, temp, LinesWithPatchRemoval(lines, uninstaller + L" " + s.UninstallDefinitionPath + L" /AUTO"),
                   codePage);
        // Done after the new text is written and before the record is deleted. Whenever the record
        // has been replaced, the journal then already holds its original.
        KeepOriginalForRollback(s.journal, s.TempFolder, target);
        if (entry) KeepRecordDigestForRollback(s.journal, *entry);
        ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        // Delete first, then move: MoveFileW does not replace an existing file.
        if (!::DeleteFileW(target.c_str()) || !::MoveFileW(temp.c_str(), target.c_str()))
            throw base::Win32Error(L"MoveFileW", ::GetLastError(), target);
        if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(target.c_str(), attributes);
        if (entry) StoreRecordDigest(*entry, target);
    } catch (const base::RuntimeError& error) {
        ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
        ::DeleteFileW(temp.c_str());
        // The record is left hidden and read-only and the temporary file removed; the caller still
        // gets the error.
        throw;
    }
    ::DeleteFileW(temp.c_str());
    s.log.WriteEvent(L" - END Modifying uninstall settings file for program we are patching");
}

}  // namespace engine
