// Libraries (".DLL", ".OCX") and system files: replaced only by a newer
// version, backed up first, registered, and counted in SharedDLLs.
#include "base/path_text.h"
#include "base/text.h"
#include "engine/file_backups.h"
#include "engine/file_items.h"
#include "fileio/file_version.h"
#include "engine/server_registration.h"
#include "engine/shared_dlls.h"
#include "base/version_compare.h"

namespace engine::files {

// A substring test on the whole path, so ".DLL" or ".OCX" anywhere, a folder name included,
// counts. Pattern sources are kept out by the caller.
bool IsVersionedLibrary(const std::wstring& target) {
    return base::ContainsNoCase(target, L".DLL") || base::ContainsNoCase(target, L".OCX");
}

// A target still holding either bitness placeholder counts as a system file too; InstallSystemFile
// replaces the placeholder with the system folder.
bool IsSystemFile(const RunState& s, const std::wstring& target) {
    return base::PathIsInside(target, s.SystemFolder) ||
           base::ContainsNoCase(target, L"<SYSTEMFOLDER64BIT>") || base::ContainsNoCase(target, L"<SYSTEMFOLDER32BIT>");
}

namespace {

// Carries one library or system file through Replacement, InstallMissing, Counting and
// Registration. It is brace-initialised in member order: InstallSystemFile passes system true,
// InstallVersionedLibrary passes false. yesReg says whether registering is wanted at all.
struct Versioned {
    PhaseState& st;
    const definition::FileItem& item;
    std::wstring source, target;
    bool system = false;
    bool single = true;
    bool yesReg = true;
    RunState& s() { return st.s; }
    const wchar_t* bitnessText() const { return st.bitness == 64 ? L"(64-bit)" : L"(32-bit)"; }
};

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Register(Versioned& v, bool unregister) {
    RunState& s = v.s();
    if (v.st.bitness == 64) return unregister ? UnregisterServer64(s, v.target) : RegisterServer64(s, v.target);
    return unregister ? UnregisterServer32(v.target) : RegisterServer32(v.target);
}

// Registration of the installed file; after a replacement (`restore`) a
// failure puts the original back when the original had been registered.
void Registration(Versioned& v, bool restore, bool originalRegistered, DWORD originalAttributes) {
    RunState& s = v.s();
    // With registration off, no restore is tried either, even after a replacement.
    if (!v.yesReg) {
        s.log.WriteEvent(L" - Skipping registration of file since Registration Mode is not enabled");
        return;
    }
    s.log.WriteEvent(std::wstring(L" - Register the file ") + v.bitnessText());
    const bool registered = Register(v, false);
    s.log.WriteEvent(registered ? L" - File registration succeeded"
                                         : L" - File registration failed (the file may not be self-registration "
                                           L"capable in which case this is OK)");
    // A restore runs only after a replacement whose original had been registered; otherwise a
    // failure may just mean the file does not self-register.
    if (registered || !restore || !originalRegistered) return;
    s.log.WriteEvent(L" - Registration failed but the original file WAS originally registered - there is a "
                              L"problem so we'll try to restore the original file from the backup");
    s.log.WriteEvent(L" - Set the target file attribute to normal");
    ::SetFileAttributesW(v.target.c_str(), FILE_ATTRIBUTE_NORMAL);
    s.log.WriteEvent(L" - Delete the target file");
    ::DeleteFileW(v.target.c_str());
    // BackupVersioned is called with -1 here, where the backup before replacement passed 0; the
    // log calls this step restoring the original.
    BackupVersioned(s, v.target, NameOf(v.target), v.st.bitness == 64, -1);
    s.log.WriteEvent(L" - Set the file attributes back to the original attributes");
    ::SetFileAttributesW(v.target.c_str(), originalAttributes == 0 ? FILE_ATTRIBUTE_NORMAL : originalAttributes);
    s.log.WriteEvent(L" - Try to register the restored file");
    s.log.WriteEvent(std::wstring(L" - Register the file ") + v.bitnessText());
    if (Register(v, false)) return;
    s.log.WriteEvent(L" - Registration failed again - this means that the file which was originally "
                              L"registered on the system is no longer registered...this isn't good");
    if (v.system) {
        s.log.WriteEvent(L" - Original file may be corrupt. Display message to user and then continue installation");
        s.PendingMessage = L"ERROR: A serious problem occurred!  The SYSTEM file: " + v.target +
                           L" may be corrupted! Installation will now continue!";
    } else {
        s.log.WriteEvent(L" - Original file may be corrupt. Display message to user (if non-silent mode) and "
                                  L"then continue installation");
        s.PendingMessage = L"ERROR: A serious problem occurred!  The file: " + v.target +
                           L" may be corrupted! Installation will now continue.";
    }
    if (s.RunMode == definition::RunMode::Wizard) s.notices.Show(s.PendingMessage, L"");
}

// The path SharedDLLs knows the file by: where it really landed.
std::wstring CountedPath(Versioned& v) {
    RunState& s = v.s();
    std::wstring path = v.target;
    // On a 64-bit OS with redirection on, a write to SystemFolder lands in SystemFolder32, so the
    // counted path has the first replaced by the second. With redirection off or no 32-bit folder
    // known, the target stays as given.
    if (s.os.OsIs64Bit && !s.redirection.off() && !s.SystemFolder32.empty())
        base::ReplaceAllNoCase(path, s.SystemFolder, s.SystemFolder32);
    return path;
}

// The returned id lets Counting retract the record when the SharedDLLs count cannot be changed.
journal::Journal::Id RecordLibrary(Versioned& v) {
    journal::Change change{journal::ChangeKind::FileInstalled, v.target};
    change.library = true;
    change.view = v.st.bitness == 64 ? 64 : 32;
    change.registered = v.yesReg;
    return v.s().journal.Record(std::move(change));
}

void Counting(Versioned& v, bool existed) {
    RunState& s = v.s();
    // A program-folder library is journalled only when this item created it. A rollback then
    // removes the new file but keeps one that was already there; system files are always counted.
    if (!v.system && InProgramFolder(s, v.target)) {
        // The program's own libraries are removed with it, not counted.
        if (!existed) RecordLibrary(v);
        return;
    }
    s.log.WriteEvent(L" - Creating/Modifying DLL reference counter");
    // Recorded before the count changes. When UpdateSharedDllCount does not return 1, the record
    // is retracted so the journal lists no library the count lacks.
    const journal::Journal::Id record = RecordLibrary(v);
    if (UpdateSharedDllCount(s, CountedPath(v), v.st.bitness, 0, existed) == 1) {
        s.log.WriteEvent(L" - Success in creating/modifying DLL reference counter");
    } else {
        s.journal.Retract(record);
        s.log.WriteEvent(L" - Failure in creating/modifying DLL reference counter");
    }
}

// Copies only a newer source. Both versions must be readable unless the system-file diagnostic
// switch is on, which skips the comparison and always replaces. A CompareVersions result of 1
// means newer, -1 is logged as equal, any other value as older.
void Replacement(Versioned& v) {
    RunState& s = v.s();
    if (v.single) s.log.WriteEvent(L" - Getting source file version info");
    const std::optional<std::wstring> sourceVersion = fileio::ReadFileVersion(v.source);
    const bool diagnose = v.system && s.InstDiagSysFile;
    if (sourceVersion || diagnose) s.log.WriteEvent(L" - Source version: " + sourceVersion.value_or(L""));
    s.log.WriteEvent(L" - Getting file version info on already existing file");
    const std::optional<std::wstring> targetVersion = fileio::ReadFileVersion(v.target);
    if (targetVersion || diagnose) s.log.WriteEvent(L" - Target version: " + targetVersion.value_or(L""));
    // Without diagnosis a missing version on either side leaves the target untouched: no copy,
    // registration or counting.
    if (!diagnose && (!sourceVersion || !targetVersion)) {
        const bool sourceMissing = !sourceVersion;
        if (v.system)
            s.log.WriteEvent(sourceMissing ? L" - Cannot get version info for the source file...file NOT copied!!!"
                                                    : L" - Cannot get version info for the target file...file NOT copied!!!");
        else
            s.log.WriteEvent(sourceMissing ? L" Error: Could not get source file version info"
                                                    : L" Error: Could not get target file version info");
        return;
    }
    int result = 1;
    if (!diagnose) {
        const base::VersionComparison c = base::CompareVersions(*sourceVersion, *targetVersion);
        s.log.WriteEvent(L" - Source version compare: " + c.sourceNumber + c.sourceSuffix);
        s.log.WriteEvent(L" - Target version compare: " + c.targetNumber + c.targetSuffix);
        result = c.result;
    }
    // An equal or older source keeps the existing file. It may be registered again, and is counted
    // with existed true.
    if (result != 1) {
        s.log.WriteEvent(result == -1 ? L" - The file versions are the same so don't copy"
                                               : L" - The source is older than the already existing file - don't copy");
        if (v.yesReg && !s.AlwaysRegisterOff) {
            s.log.WriteEvent(L" - Attempt to register existing file just in case it is not currently registered");
            Registration(v, false, false, 0);
        }
        Counting(v, true);
        return;
    }
    s.log.WriteEvent(L" - The source version is greater than the one already existing");
    bool originalRegistered = false;
    if (v.yesReg) {
        s.log.WriteEvent(std::wstring(L" - Unregister existing file ") + v.bitnessText());
        // Whether unregistering succeeded stands for whether the original was registered;
        // Registration uses it to decide on a restore.
        originalRegistered = Register(v, true);
    } else {
        s.log.WriteEvent(L" - Skipping Unregister of existing file since Registration Mode is not enabled");
    }
    s.log.WriteEvent(L" - Get existing file attributes");
    DWORD attributes = ::GetFileAttributesW(v.target.c_str());
    // 0 means no attributes to give back. A read-only or hidden original is set to normal so the
    // backup and delete can work, and its attributes later pass to the new file.
    if (attributes == INVALID_FILE_ATTRIBUTES || attributes == FILE_ATTRIBUTE_NORMAL) attributes = 0;
    s.log.WriteEvent(L" - Set existing file attribute to normal");
    ::SetFileAttributesW(v.target.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Without a complete backup the existing file stays as it is.
    BackupVersioned(s, v.target, NameOf(v.target), v.st.bitness == 64, 0);
    s.log.WriteEvent(L" - Delete the existing file");
    // False means the existing file is in use and went to the restart replacement. Copy, counting
    // and registration are then skipped here.
    if (!RemoveForReplacement(v.st, v.item, v.source, v.target, true, !v.yesReg)) return;
    s.log.WriteEvent(v.system ? L" - Copy the source file to target"
                                       : L" - Copy file: " + v.source + L"<TO>" + v.target + L" (DLL/OCX file)");
    CopyItemFile(v.st, v.item, v.source, v.target, CopyRecord::RollbackOnly);
    // The new file keeps the replaced file's attributes whenever the item
    // gave none of its own; attributes the item asked for stay as given.
    if (v.item.Attributes == -1 && attributes != 0) {
        s.log.WriteEvent(L" - Set the file attributes of the target to match the file that already existed");
        ::SetFileAttributesW(v.target.c_str(), attributes);
    }
    // Counted as existed since a file was there before, then registered with restore on so a
    // failed registration can bring the original back.
    Counting(v, true);
    Registration(v, true, originalRegistered, attributes);
    s.log.WriteEvent(L" - Done processing this file");
}

// A system file not yet present. It is counted only when its path names a DLL or OCX, and
// registration is tried for any kind that yesReg allows.
void InstallMissing(Versioned& v) {
    CopyItemFile(v.st, v.item, v.source, v.target, CopyRecord::RollbackOnly);
    if (IsVersionedLibrary(v.target)) Counting(v, false);
    Registration(v, false, false, 0);
}

}  // namespace

void InstallSystemFile(PhaseState& st, const definition::FileItem& item) {
    RunState& s = st.s;
    s.log.WriteEvent(L" - File is a system file");
    Versioned v{st, item, item.SourcePath, item.TargetPath, true, true, item.RegisterMode != 1};
    if (base::ContainsNoCase(v.target, L"<SYSTEMFOLDER32BIT>")) {
        s.log.WriteEvent(L" - This system file needs to go in 32-bit system folder");
        base::ReplaceAllNoCase(v.target, L"<SYSTEMFOLDER32BIT>", s.SystemFolder);
        // The placeholder becomes the one system-folder path. For the 32-bit folder, a 64-bit
        // install on a 64-bit OS switches redirection for this item; for the 64-bit folder, a
        // 32-bit install does. RunItem restores the package's redirection before the next item.
        if (s.InstallAs64Bit && s.os.OsIs64Bit) SwitchRedirectionForItem(st, false);
    } else if (base::ContainsNoCase(v.target, L"<SYSTEMFOLDER64BIT>")) {
        s.log.WriteEvent(L" - This system file needs to go in 64-bit system folder");
        // Left out without an error, so it never counts as a failed step.
        if (!s.os.OsIs64Bit) {
            s.log.WriteEvent(L" - This OS is only 32-bit and thus this file cannot go to the 64-bit system "
                                      L"folder as it doesn't exist!");
            return;
        }
        base::ReplaceAllNoCase(v.target, L"<SYSTEMFOLDER64BIT>", s.SystemFolder);
        if (!s.InstallAs64Bit) SwitchRedirectionForItem(st, true);
    }
    if (Exists(v.target)) {
        s.log.WriteEvent(L" - The system file already exists");
        Replacement(v);
        return;
    }
    s.log.WriteEvent(L" - File does not already exist in system folder");
    s.log.WriteEvent(L" - Copying file");
    InstallMissing(v);
}

void InstallVersionedLibrary(PhaseState& st, const definition::FileItem& item, const std::wstring& source,
                             const std::wstring& target, bool single) {
    RunState& s = st.s;
    Versioned v{st, item, source, target, false, single, true};
    // Inside the program folder only register modes 2 to 4 register; elsewhere every mode except 1
    // does.
    if (InProgramFolder(s, target)) v.yesReg = item.RegisterMode >= 2 && item.RegisterMode <= 4;
    else v.yesReg = item.RegisterMode != 1;
    // Modes 2 and 3 force 32-bit or 64-bit registration and counting, and mode 4 follows the
    // install. The change to st.bitness lasts until RunItem resets it at the next item.
    if (item.RegisterMode == 2) st.bitness = 32;
    else if (item.RegisterMode == 3) st.bitness = 64;
    else if (item.RegisterMode == 4) st.bitness = s.InstallAs64Bit ? 64 : 32;
    if (Exists(target)) {
        s.log.WriteEvent(single ? std::wstring(L" - File already exists")
                                         : L" - File " + source + L" is a DLL/OCX that's not going to system folder "
                                                                  L"and it already exists in the target");
        Replacement(v);
        return;
    }
    if (single) {
        s.log.WriteEvent(L" - File does not already exist");
        s.log.WriteEvent(L" - Copying file");
    } else {
        s.log.WriteEvent(L" - Copy file: " + source + L"<TO>" + target + L" (DLL/OCX file)");
    }
    const bool copied = CopyItemFile(st, item, source, target, CopyRecord::RollbackOnly);
    if (single && copied) s.log.WriteEvent(L" - File copied successfully");
    // Counted as new, so a library inside the program folder is journalled for removal by a
    // rollback.
    Counting(v, false);
    Registration(v, false, false, 0);
}

}  // namespace engine::files
