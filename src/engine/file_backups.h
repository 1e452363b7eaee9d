// Copies of the files an installation replaces, kept in numbered folders
// inside the program folder ("OverwriteFileBackups\n" for ordinary files,
// "SystemFileBackups\m" for libraries and system files), each with an index
// "ovindex.dat" of "backup name<TO>original path" lines.  A rollback and the
// uninstaller put the originals back from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/run_state.h"

namespace engine {

inline constexpr wchar_t kOverwriteBackupsFolder[] = L"OverwriteFileBackups";
inline constexpr wchar_t kVersionedBackupsFolder[] = L"SystemFileBackups";
inline constexpr wchar_t kBackupIndexName[] = L"ovindex.dat";

// The name a backup gets in a folder that already holds `taken`: the file
// name itself, else the name with 1, 2, 3, ... appended after the extension.
std::wstring FreeBackupName(std::wstring_view fileName, const std::vector<std::wstring>& taken);
// The newest backup of a file name among `present`: the highest appended
// number, else the plain name; empty when there is none.
std::wstring LatestBackupName(std::wstring_view fileName, const std::vector<std::wstring>& present);
// The lowest number n >= 1 for which `exists(n)` is false.
int LowestFreeNumber(bool (*exists)(const std::wstring& parent, int n), const std::wstring& parent);

// Backs up an ordinary file before it is overwritten.
void BackupOverwritten(RunState& s, const std::wstring& targetPath, const std::wstring& fileName);
// mode 0 backs a library or system file up; mode -1 puts the latest backup
// of that file name back in place (after a failed registration).
void BackupVersioned(RunState& s, const std::wstring& targetPath, const std::wstring& fileName, bool is64,
                     int mode);

// Writes out and closes the open index files (end of the file phase, or
// before a rollback).
void FlushBackupIndexes(RunState& s);
// After the file phase: indexes read-only, backup folders hidden.
void FinishBackupFolders(RunState& s);

}  // namespace engine
