#include "engine/kept_original.h"

#include <windows.h>

#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"
#include "journal/stored_forms.h"

namespace engine {

namespace {

// "KVXSetAside-<process>-<name>" in the temporary folder, numbered when a
// file of that name waits there already.
std::wstring FreeAsideName(const std::wstring& tempFolder, const std::wstring& path) {
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    const std::wstring stem = base::JoinPath(tempFolder, L"KVXSetAside-" + std::to_wstring(::GetCurrentProcessId()) + L"-");
    std::wstring aside = stem + name;
    for (int n = 2; ::GetFileAttributesW(aside.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        aside = stem + std::to_wstring(n) + L"-" + name;
    return aside;
}

}  // namespace

void KeepOriginalForRollback(journal::Journal& run, const std::wstring& tempFolder, const std::wstring& path) {
    const std::wstring aside = FreeAsideName(tempFolder, path);
    journal::Change waiting{journal::ChangeKind::FileSetAside, path, aside};
    waiting.rollbackOnly = true;
    const journal::Journal::Id id = run.Record(waiting);
    // The copy takes its name only once it is whole: a rollback never puts
    // a part of the file back.
    const std::wstring part = aside + L".part";
    if (!::CopyFileW(path.c_str(), part.c_str(), FALSE) ||
        !::MoveFileExW(part.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        base::DeleteFileQuietly(part);
        run.Retract(id);
        throw base::Win32Error(L"CopyFileW", error, path);
    }
    // Only now may the rollback take away what is at the file's place: its
    // copy is there to take the place.
    journal::Change changed{journal::ChangeKind::FileInstalled, path};
    changed.rollbackOnly = true;
    run.Record(changed);
}

std::wstring RecordDigestUndoLine(const records::RecordEntry& entry) {
    // Both views hold an Add/Remove Programs entry's key under one name; the
    // machine's keys are written with the view they were found in.
    const std::wstring key =
        (entry.root == HKEY_CURRENT_USER ? L"HKEY_CURRENT_USER\\" : L"HKEY_LOCAL_MACHINE\\") + entry.subkey;
    const int view = entry.view == KEY_WOW64_64KEY ? 64 : 32;
    const std::optional<std::wstring> digest = records::StoredRecordDigest(entry);
    return digest ? journal::UndoSetValue(view, key, records::kRecordDigestValue, *digest, false)
                  : journal::UndoDeleteValue(view, key, records::kRecordDigestValue);
}

void KeepRecordDigestForRollback(journal::Journal& run, const records::RecordEntry& entry) {
    journal::Change digest{journal::ChangeKind::RegistryUndo, {}, RecordDigestUndoLine(entry)};
    digest.rollbackOnly = true;
    run.Record(digest);
}

}  // namespace engine
