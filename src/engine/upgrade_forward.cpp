/*
 * Writes and reads the note an upgrade leaves in the temporary area before the old uninstaller
 * runs, and lets a later run take over an area whose old version is gone. WriteOldVersionRemoval
 * puts the note's fields on fixed lines in UTF-16LE, and ReadOldVersionRemoval reads them back,
 * falling back to the set-aside name when the note itself is absent. OldVersionRemovedFor and
 * TakeOverInterruptedUpgrade both go through that reader. The latter marks the upgrade state so
 * the waiting files go forward, then deletes a stale Add/Remove Programs entry of the old version.
 */
#include "engine/upgrade_forward.h"

#include <windows.h>

#include "base/file_system.h"
#include "base/text.h"
#include "definition/definition_lines.h"
#include "fileio/code_pages.h"
#include "journal/undo.h"
#include "records/add_remove_programs.h"

namespace engine {

namespace {

std::wstring NotePath(const std::wstring& area) { return base::JoinPath(area, kOldVersionRemovalName); }

// Only an entry whose removal command names the removed record is taken:
// the note lies in a folder the user can write, and must not be able to
// take another program's entry away.
void RemoveDeadEntry(const OldVersionRemoval& note, const std::wstring& ownEntryName,
                     std::vector<std::wstring>& logNotes) {
    // An empty key name, or one holding a backslash, is refused. The joined key path can then only
    // name a direct child of the uninstall key.
    if (note.entryKeyName.empty() || note.entryKeyName.find(L'\\') != std::wstring::npos) return;
    if (base::EqualsNoCase(note.entryKeyName, ownEntryName)) return;
    // Any hive text other than "HKCU" means HKEY_LOCAL_MACHINE, and any view other than 64 means
    // the 32-bit view.
    HKEY hive = note.entryHive == L"HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const REGSAM view = note.entryView == 64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    const std::wstring key = std::wstring(records::kUninstallKeyPath) + L"\\" + note.entryKeyName;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(hive, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return;
    wchar_t command[2048] = {};
    // The buffer starts zeroed and one wchar_t is held back from its size, so the value read stays
    // terminated even when it fills the space.
    DWORD bytes = sizeof command - sizeof(wchar_t);
    DWORD type = 0;
    const bool read = ::RegQueryValueExW(opened, L"UninstallString", nullptr, &type, reinterpret_cast<BYTE*>(command),
                                         &bytes) == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ);
    ::RegCloseKey(opened);
    // The entry stays when the value could not be read or is not a string type. It also stays when
    // the command does not contain the old record's path, or when that record file still exists.
    if (!read || !base::ContainsNoCase(command, note.oldRecord) || base::FileExistsPlain(note.oldRecord)) return;
    // The key is deleted through a journal DeleteKey undo line applied at once in the note's view;
    // the log gets a line only when that returns ERROR_SUCCESS.
    journal::UndoLine removal;
    removal.kind = journal::UndoLine::Kind::DeleteKey;
    removal.view = note.entryView;
    removal.hive = hive == HKEY_CURRENT_USER ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
    removal.subkey = key;
    if (journal::ApplyUndoLine(removal, note.entryView == 64) == ERROR_SUCCESS)
        logNotes.push_back(L" - The OLD version's Add/Remove Programs entry, whose uninstall information is gone, "
                           L"was removed: " + note.entryKeyName);
}

}  // namespace

// Nothing is written when the area folder is missing. The first five lines are the fixed positions
// the reader expects, and the registry lines follow from the sixth.
void WriteOldVersionRemoval(fileio::TextFiles& files, const std::wstring& area, const OldVersionRemoval& note) {
    if (!base::FolderExists(area)) return;
    const int slot = files.FreeSlot();
    // A free slot of 0 means every file slot is taken.
    if (slot == 0) throw base::RuntimeError(67, L"WriteOldVersionRemoval", L"Too many files");
    files.OpenForOutput(NotePath(area), slot, fileio::kCodePageUtf16Le, true);
    for (const std::wstring& line : {note.newFolder, note.oldRecord, note.entryKeyName, note.entryHive,
                                     std::to_wstring(note.entryView)})
        files.WriteText(slot, line, fileio::kCodePageUtf16Le, true);
    for (const std::wstring& line : note.oldRegistryLines) files.WriteText(slot, line, fileio::kCodePageUtf16Le, true);
    files.Close(slot);
}

std::optional<OldVersionRemoval> ReadOldVersionRemoval(fileio::TextFiles& files, const std::wstring& area) {
    // A run that carried the files on keeps the note aside until it is
    // complete; killed before that, the note there still counts.
    std::wstring path = NotePath(area);
    if (!base::FileExistsPlain(path)) path = journal::SetAsideName(path);
    if (!base::FileExistsPlain(path)) return std::nullopt;
    std::vector<std::wstring> lines;
    try {
        lines = definition::SplitDefinitionLines(files.GetContents(path, fileio::kCodePageAuto).text);
    } catch (const base::RuntimeError&) {
        return std::nullopt;
    }
    // Fewer than two lines, or an empty first or second line after trimming, means no note.
    if (lines.size() < 2) return std::nullopt;
    OldVersionRemoval note;
    note.newFolder = base::TrimmedCopy(lines[0]);
    note.oldRecord = base::TrimmedCopy(lines[1]);
    if (note.newFolder.empty() || note.oldRecord.empty()) return std::nullopt;
    // The entry fields are read only when all three of their lines are there. Otherwise the key
    // name stays empty, so RemoveDeadEntry returns at its first test.
    if (lines.size() >= 5) {
        note.entryKeyName = base::TrimmedCopy(lines[2]);
        note.entryHive = base::TrimmedCopy(lines[3]);
        // Only the exact text "64" gives the 64-bit view; anything else gives 32.
        note.entryView = base::TrimmedCopy(lines[4]) == L"64" ? 64 : 32;
        // Blank lines are dropped and the others are kept untrimmed.
        for (std::size_t n = 5; n < lines.size(); ++n)
            if (!base::TrimmedCopy(lines[n]).empty()) note.oldRegistryLines.push_back(lines[n]);
    }
    return note;
}

bool OldVersionRemovedFor(fileio::TextFiles& files, const std::wstring& area) {
    const auto note = ReadOldVersionRemoval(files, area);
    // No readable note gives false, as does a note whose old record file still exists.
    return note && !base::FileExistsPlain(note->oldRecord);
}

std::optional<OldVersionRemoval> TakeOverInterruptedUpgrade(fileio::TextFiles& files, const std::wstring& area,
                                                            const std::wstring& ownEntryName, UpgradeState& upgrade,
                                                            std::vector<std::wstring>& logNotes) {
    auto note = ReadOldVersionRemoval(files, area);
    // Without a note, the upgrade state is left untouched and nothing is logged.
    if (!note) return note;
    // The interrupted run's folder is kept in the upgrade state along with the mark that items
    // wait in the area.
    upgrade.itemsWaiting = true;
    upgrade.interruptedRunFolder = note->newFolder;
    logNotes.push_back(L" - A previous upgrade of this product ended after the old version was removed; the user "
                       L"files it left in " + area + L" are carried to the new version by this installation");
    RemoveDeadEntry(*note, ownEntryName, logNotes);
    return note;
}

}  // namespace engine
