#include "engine/patch_record.h"

#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"
#include "definition/definition_lines.h"
#include "engine/driver_phases.h"
#include "engine/kept_original.h"
#include "fileio/code_pages.h"

namespace engine {

namespace {

void AppendLine(RunState& s, const std::wstring& path, const std::wstring& line) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const int slot = s.files.FreeSlot();
    if (slot != 0) {
        s.files.OpenForAppend(path, slot, fileio::kCodePageAuto, true);
        s.files.WriteText(slot, line, fileio::kCodePageAuto, true);
        s.files.Close(slot);
    }
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
}

bool MadeByThisRun(const RunState& s, const std::wstring& path) {
    bool made = false;
    s.journal.ForEachChange([&](const journal::Change& change) {
        made = made || (change.kind == journal::ChangeKind::ExtraFile && base::EqualsNoCase(change.path, path));
    });
    return made;
}

}  // namespace

std::vector<std::wstring> ReadPatchRecord(RunState& s, const std::wstring& folder) {
    const std::wstring path = base::JoinPath(folder, records::kInstalledPatchesName);
    if (!base::FileExistsPlain(path)) return {};
    return definition::SplitDefinitionLines(s.files.GetContents(path, fileio::kCodePageAuto).text);
}

void ListNewPatchRecord(RunState& s) {
    const std::wstring path = base::JoinPath(s.InstallFolder, records::kInstalledPatchesName);
    if (base::FileExistsPlain(path)) return;
    journal::Change record{journal::ChangeKind::ExtraFile, path};
    record.rollbackOnly = phases::IsPatch(s);
    s.journal.Record(std::move(record));
}

std::vector<std::wstring> IncludedPatchNames(const RunState& s) {
    std::vector<std::wstring> names;
    std::wstring_view rest = s.SetInstalledPatch;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(L',');
        std::wstring name = base::TrimmedCopy(rest.substr(0, comma));
        rest = comma == std::wstring_view::npos ? std::wstring_view{} : rest.substr(comma + 1);
        if (!name.empty()) names.push_back(std::move(name));
    }
    names.insert(names.end(), s.run.upgrade.includedPatches.begin(), s.run.upgrade.includedPatches.end());
    return names;
}

void WritePatchRecords(RunState& s) {
    const bool patch = phases::IsPatch(s);
    const std::vector<std::wstring> included = IncludedPatchNames(s);
    if (!patch && included.empty()) return;
    const std::wstring path = base::JoinPath(s.InstallFolder, records::kInstalledPatchesName);
    try {
        // The lines go onto a record that was there before this run: its old
        // version waits aside, so that a rollback, also the next start's of a
        // killed run, puts it back byte for byte.  (One this run makes is in
        // the journal already, ListNewPatchRecord.)
        if (base::FileExistsPlain(path) && !MadeByThisRun(s, path)) KeepOriginalForRollback(s.journal, s.TempFolder, path);
        if (patch) AppendLine(s, path, s.ProgramName + std::wstring(records::kPatchSeparator) + s.VersionSuffix);
        for (const std::wstring& name : included) {
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            const bool recorded = PatchNameRecorded(ReadPatchRecord(s, s.InstallFolder), name);
            if (base::FileExistsPlain(path))
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
            if (!recorded) AppendLine(s, path, name + std::wstring(records::kPatchSeparator));
        }
    } catch (const base::RuntimeError&) {
        // A patch record that cannot be written does not undo the install
        // (nor one whose old version cannot be kept for a rollback: it is
        // left as it is).
    }
}

}  // namespace engine
