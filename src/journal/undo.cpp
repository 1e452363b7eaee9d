#include "journal/undo.h"

#include <windows.h>

#include <unordered_map>

#include "base/handles.h"
#include "base/path_text.h"
#include "base/protected_folders.h"
#include "base/redirection_scope.h"
#include "base/text.h"
#include "journal/shared_dll_count.h"
#include "journal/task_service.h"

namespace journal {

namespace {

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A line whose last name holds "*" or "?" stands for the files it matches
// in its folder (the program's log files, say, made after the installation).
bool IsPattern(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return path.find_first_of(L"*?", slash == std::wstring::npos ? 0 : slash) != std::wstring::npos;
}

// A wildcard before the last name is no path Windows could have made: the
// records lost characters they could not hold.  Nothing of it can be found.
bool IsUnusablePath(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash != std::wstring::npos && path.find_first_of(L"*?") < slash;
}

std::vector<std::wstring> PatternMatches(const std::wstring& pattern) {
    std::vector<std::wstring> files;
    const std::wstring folder = pattern.substr(0, pattern.rfind(L'\\') + 1);
    WIN32_FIND_DATAW data;
    base::FindHandle find(::FindFirstFileW(pattern.c_str(), &data));
    if (!find) return files;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + data.cFileName);
    } while (::FindNextFileW(find.get(), &data));
    return files;
}

// Where a deleted key is looked for: its view, hive and path, in capitals.
std::wstring KeyPlace(const UndoLine& line, bool defaultView64) {
    const bool use64 = line.view == 64 || (line.view == 0 && defaultView64);
    std::wstring place = (use64 ? L"64:" : L"32:") + line.hive + L"\\" + line.subkey;
    for (wchar_t& c : place) c = static_cast<wchar_t>(::towupper(c));
    return place;
}

class Undoer {
public:
    Undoer(const UndoOptions& options, const std::vector<Change>& changes) : o_(options) {
        for (const Change& change : changes) {
            if (change.kind != ChangeKind::RegistryUndo) continue;
            const auto line = ParseUndoLine(change.data);
            if (line && line->kind == UndoLine::Kind::DeleteKey)
                deletedKeys_.push_back(KeyPlace(*line, o_.defaultView64));
        }
        for (const Change& change : changes)
            if (change.kind == ChangeKind::FileBackedUp) backups_.emplace(PlaceOf(change.path), change.data);
    }

    void Undo(const Change& change) {
        switch (change.kind) {
            case ChangeKind::FileInstalled:
            case ChangeKind::ExtraFile: return UndoFile(change);
            case ChangeKind::ReplacedAtRestart:
                // Taking the run back leaves the file in use as it is and
                // drops the staged copy, so the move at the restart finds
                // nothing to move.  Removing the installation removes the file.
                if (o_.mode == UndoMode::Rollback) return RemoveQuietly(change.data);
                return UndoFile(change);
            case ChangeKind::FileBackedUp:
            case ChangeKind::FileSetAside: return PutBack(change);
            case ChangeKind::BackupIndex: return RemoveIndexWhenAlone(change.path);
            case ChangeKind::FolderCreated: return RemoveFolderIfEmpty(change.path);
            case ChangeKind::RegistryUndo: return UndoRegistry(change.data);
            case ChangeKind::FileCarried: return CarryBack(change);
            case ChangeKind::TaskCreated: return DeleteTask(change);
        }
    }

    UndoResult TakeResult() { return std::move(r_); }

private:
    void Log(const std::wstring& text) const {
        if (o_.log) o_.log(text);
    }

    bool IsKept(const std::wstring& path) const {
        if (o_.mode != UndoMode::Uninstall) return false;
        for (const std::wstring& kept : o_.keptFiles)
            if (base::EqualsNoCase(base::Trim(kept), path)) return true;
        return false;
    }

    bool IsOwnFile(const std::wstring& path) {
        if (o_.ownPath.empty() || !base::EqualsNoCase(path, o_.ownPath)) return false;
        r_.ownFileListed = true;
        return true;
    }

    void UndoFile(const Change& change) {
        const std::wstring& path = change.path;
        if (path.empty() || IsOwnFile(path)) return;
        if (IsKept(path)) return Log(L"Kept, as the installation asks: " + path);
        // A path without its drive or server means whatever folder this
        // program was started from: a user's file of that name, never the
        // installed one.
        if (!base::IsFullPath(path)) return Log(L"Not removed (the recorded path is not a full path): " + path);
        if (IsUnusablePath(path)) {
            Log(L"Recorded path cannot be found as written: " + path);
            r_.notUndone.push_back(path);
            return;
        }
        base::NativeFileSystemScope view(change.view == 64);
        if (IsPattern(path)) {
            // A wildcard over a folder of Windows or of the user would take
            // files the installation never made, whatever the record says.
            if (base::IsProtectedFolder(FolderOf(path))) {
                Log(L"Not removed (a wildcard over a folder of Windows or of the user): " + path);
                r_.notUndone.push_back(path);
                return;
            }
            for (const std::wstring& match : PatternMatches(path)) {
                if (IsOwnFile(match)) continue;
                if (IsKept(match)) Log(L"Kept, as the installation asks: " + match);
                else RemoveFile(match);
            }
            return;
        }
        if (!Exists(path)) return;
        const std::wstring* backup = BackupOf(path);
        // Its backup already took its place (a removal or rollback that
        // stopped half-way and runs again): the file there is the user's
        // original, counted and registered as it was before.
        if (backup && !Exists(*backup)) return Log(L"Left in place, its original is back already: " + path);
        if (change.library) {
            // A shared library stays while other programs still count on it.
            long left = 0;
            switch (CountSharedDll(path, change.view == 64, -1, false, &left)) {
                case CountResult::Removed: break;
                case CountResult::Written:
                    return Log(L"Shared library kept (still used by " + std::to_wstring(left) + L" programs): " + path);
                case CountResult::Failed:
                    // Without its count nobody can tell who else uses it.
                    Log(L"Shared library kept (its count could not be read): " + path);
                    r_.notUndone.push_back(path);
                    return;
            }
            if (change.registered) RunRegistrationTool(path, change.view == 64, true, o_.log);
        }
        ReleaseFont(path);
        if (backup) return PutBackOver(path, *backup);
        RemoveFile(path);
    }

    static std::wstring PlaceOf(const std::wstring& path) { return base::UpperCase(base::NormalisePath(path)); }

    const std::wstring* BackupOf(const std::wstring& path) const {
        if (backups_.empty()) return nullptr;
        const auto found = backups_.find(PlaceOf(path));
        return found == backups_.end() ? nullptr : &found->second;
    }

    // The file this installation overwrote takes the installed one's place
    // in one rename, so that whenever this program stops the file there is
    // either the installed one or the user's original, never neither.
    void PutBackOver(const std::wstring& original, const std::wstring& backup) {
        ::SetFileAttributesW(original.c_str(), FILE_ATTRIBUTE_NORMAL);
        const DWORD error = ReplaceFrom(backup, original);
        if (error == 0) return Log(L"Put back from its backup: " + original);
        if ((error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) &&
            ::MoveFileExW(backup.c_str(), original.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
            r_.restartNeeded = true;
            return Log(L"File in use, put back from its backup at the next restart (Error #" + std::to_wstring(error) +
                       L"): " + original);
        }
        Log(L"Could not be put back from its backup (Error #" + std::to_wstring(error) + L"): " + original);
        r_.notUndone.push_back(original);
    }

    // 0 when `from` replaced `to`.  Across drives a rename cannot carry it:
    // the copy is made beside `to` first and then renamed over it.
    static DWORD ReplaceFrom(const std::wstring& from, const std::wstring& to) {
        constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        if (::MoveFileExW(from.c_str(), to.c_str(), kReplace)) return 0;
        DWORD error = ::GetLastError();
        if (error != ERROR_NOT_SAME_DEVICE) return error;
        const std::wstring staged = to + L".kvxback";
        if (!::CopyFileW(from.c_str(), staged.c_str(), FALSE)) return ::GetLastError();
        if (!::MoveFileExW(staged.c_str(), to.c_str(), kReplace)) {
            error = ::GetLastError();
            ::DeleteFileW(staged.c_str());
            return error;
        }
        ::SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(from.c_str());
        return 0;
    }

    // Most files have no read-only mark: their attributes are cleared only
    // when the deletion is refused, which saves a round trip to the file
    // system for every other file.  0 when deleted, else the error.
    static DWORD DeleteOnce(const std::wstring& path) {
        if (::DeleteFileW(path.c_str())) return 0;
        DWORD error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED) return error;
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (::DeleteFileW(path.c_str())) return 0;
        return ::GetLastError();
    }

    void RemoveFile(const std::wstring& path) {
        DWORD error = DeleteOnce(path);
        // A program that opens a new file only for a moment (a virus
        // scanner, the shell reading a new shortcut) is waited for briefly,
        // within a budget for the whole run, before the file is left for the
        // restart.
        while (error == ERROR_SHARING_VIOLATION && sharingRetriesLeft_ > 0) {
            --sharingRetriesLeft_;
            ::Sleep(100);
            error = DeleteOnce(path);
        }
        if (error == 0) return Log(L"File removed: " + path);
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        if (::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
            r_.restartNeeded = true;
            return Log(L"File in use, removed at the next restart (Error #" + std::to_wstring(error) + L"): " + path);
        }
        Log(L"File could not be removed (Error #" + std::to_wstring(error) + L"): " + path);
        r_.notUndone.push_back(path);
    }

    static void RemoveQuietly(const std::wstring& path) {
        if (path.empty()) return;
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
    }

    // A font the installation added is held by the system's font table until
    // it is released; only then can its file go now rather than at the restart.
    void ReleaseFont(const std::wstring& path) {
        wchar_t windows[MAX_PATH];
        const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return;
        if (!base::EqualsNoCase(FolderOf(path), std::wstring(windows, length) + L"\\Fonts")) return;
        if (!::RemoveFontResourceW(path.c_str())) return;
        Log(L"Font released: " + path);
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
    }

    // A file that is there again (kept, or the installed one could not go)
    // is not replaced, and its backup stays where the user can find it.  A
    // folder that went since (the old version's, removed by an upgrade) is
    // made again to hold it.
    void PutBack(const Change& change) {
        const std::wstring& original = change.path;
        const std::wstring& backup = change.data;
        if (!Exists(backup)) return;
        if (Exists(original)) return Log(L"Not put back, a file is there; its backup stays: " + original);
        const std::wstring folder = FolderOf(original);
        if (!folder.empty() && !Exists(folder)) {
            for (std::size_t at = 0; (at = folder.find(L'\\', at + 1)) != std::wstring::npos;)
                ::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
            ::CreateDirectoryW(folder.c_str(), nullptr);
        }
        if (::MoveFileExW(backup.c_str(), original.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
            return Log(L"Put back from its backup: " + original);
        Log(L"Could not be put back from its backup (Error #" + std::to_wstring(::GetLastError()) + L"): " + original);
        r_.notUndone.push_back(original);
    }

    void DeleteTask(const Change& change) {
        const std::wstring name = TaskFolderPath(change.data) + L" " + change.path;
        Log(DeleteScheduledTask(change.path, change.data, false)
                ? L"Scheduled task deleted: " + name
                : L"Scheduled task not deleted (not found, or refused): " + name);
    }

    // A file of the user's goes back where it was before the upgrade
    // carried it, even when the old version's removal took its folder.
    void CarryBack(const Change& change) {
        if (!Exists(change.data)) return;
        if (!o_.carriedStayIn.empty() && base::StartsWithNoCase(change.data, o_.carriedStayIn + L"\\")) {
            Log(L"left for the next run to carry on: " + change.data);
            return;
        }
        PutBack(change);
    }

    // The index goes once every backup it lists is back in its place.
    void RemoveIndexWhenAlone(const std::wstring& index) {
        const std::wstring folder = FolderOf(index);
        WIN32_FIND_DATAW data;
        base::FindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
        if (find) {
            do {
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    !base::EqualsNoCase(folder + L"\\" + data.cFileName, index)) {
                    Log(L"Backups kept (not every one could be put back): " + folder);
                    return;
                }
            } while (::FindNextFileW(find.get(), &data));
        }
        RemoveQuietly(index);
    }

    // A folder that still holds files waiting for the restart goes at the
    // restart too: the delayed deletes run in the order they were registered,
    // so its files are gone by the time the folder's turn comes.
    void RemoveFolderIfEmpty(const std::wstring& folder) {
        if (folder.empty() || IsUnusablePath(folder) || !Exists(folder)) return;
        if (!base::IsFullPath(folder)) return Log(L"Not removed (the recorded folder is not a full path): " + folder);
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (::RemoveDirectoryW(folder.c_str())) return Log(L"Folder removed: " + folder);
        if (r_.restartNeeded && ::MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            return Log(L"Folder removed at the next restart when it is empty then: " + folder);
        ::SetFileAttributesW(folder.c_str(), attributes);
        Log(L"Folder kept (not empty or in use): " + folder);
        r_.foldersLeft.push_back(folder);
    }

    void UndoRegistry(const std::wstring& text) {
        if (o_.keepRegistry) return;
        const auto line = ParseUndoLine(text);
        if (!line) return Log(L"Registry line not understood: " + text);
        const bool parent = line->kind == UndoLine::Kind::DeleteKey && IsParentOfAnotherKey(*line);
        const long code = ApplyUndoLine(*line, o_.defaultView64, parent, o_.currentUserRoot);
        if (code == 0) return Log(L"Registry: " + text);
        if (code == ERROR_DIR_NOT_EMPTY) return Log(L"Registry key kept (other keys or values are in it): " + text);
        Log(L"Registry failed (Error #" + std::to_wstring(code) + L"): " + text);
        r_.notUndone.push_back(text);
    }

    // Whether the records also delete a key below this one: then this key
    // was made only to hold it.
    bool IsParentOfAnotherKey(const UndoLine& line) const {
        const std::wstring prefix = KeyPlace(line, o_.defaultView64) + L"\\";
        for (const std::wstring& key : deletedKeys_)
            if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }

    const UndoOptions& o_;
    UndoResult r_;
    int sharingRetriesLeft_ = 30;  // of 100 ms each
    std::vector<std::wstring> deletedKeys_;
    // Overwritten files (their place, in capitals) and their backups.
    std::unordered_map<std::wstring, std::wstring> backups_;
};

}  // namespace

UndoResult UndoChanges(const std::vector<Change>& changes, const UndoOptions& options) {
    Undoer undoer(options, changes);
    std::size_t undone = 0;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        undoer.Undo(*change);
        if (options.afterChange) options.afterChange(++undone);
    }
    return undoer.TakeResult();
}

}  // namespace journal
