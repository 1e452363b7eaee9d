// The uninstall definition file as the uninstaller and later setups read it,
// and the changes it records, in the order they were made, for the undo
// that removes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/change.h"
#include "journal/stored_forms.h"

namespace journal {

struct InstalledRecord {
    std::wstring name;
    std::wstring version;
    std::wstring type;  // "TYPE:": "Patch" for a patch's record
    std::wstring installedPath;
    bool removeProgramFolder = false;
    int mode64 = 0;
    int usedInstallMode = -1;          // "USEDINSTALLMODE:"; -1 when the record does not say
    std::wstring installedUnderUser;   // "INSTALLED_UNDER_USER:"
    std::wstring loggedOnUserAccount;  // "LOGGEDON_USER_ACCOUNT:"
    std::wstring officeFirstRunAdded;  // "ACCESSOFFICEFIRSTRUNADDED:"
    std::wstring languageName;
    int overwriteBackupFolder = 0;  // "OVFOLDERNUM:": OverwriteFileBackups\<n> holds the originals
    bool shellRefresh = false;      // "UNINSTALLSHELLREFRESH:" non-zero: tell the shell afterwards
    std::wstring openUrl;           // "OPENURLUNINSTALL:": a web page shown after the removal
    // "ADDEDAUTORUNUNINSTALLTO:": a patch's record names the record of the
    // program it patched, which runs the patch's removal.
    std::wstring patchedProgramRecord;
    std::vector<Change> files;      // every file line as listed; a path may end in a pattern ("*.log")
    std::vector<std::wstring> keptFiles;       // "KEEP:" lines: never removed, not even by a pattern
    std::vector<std::wstring> createdFolders;  // after "--SETUPCREATEDFOLDERSFLAG--", last made first
    std::vector<std::wstring> registryLines;
    std::vector<std::wstring> runPrograms;
    std::vector<std::wstring> parentFolders;   // deepest first
    std::vector<std::wstring> notHandled;      // account rights, task items to run, permissions: left in place
    struct Task {
        std::wstring name, folder;
    };
    std::vector<Task> tasksToDelete;           // "TASKSCHEDULERITEM:UNINSTALLDELETE" blocks
    // The last line the writer writes ("*****END OF UNINSTALL DEFINITION
    // FILE ...") was met with every section closed before it.  A record cut
    // short reads as a shorter list of changes, which nothing else tells.
    bool complete = false;
};

// Nothing when the text has no <PROGRAMINFO> section with a name.
std::optional<InstalledRecord> ParseInstalledRecord(std::wstring_view text);

// The overwrite backups' folder of the record ("" when it has none).
std::wstring OverwriteBackupFolder(const InstalledRecord& record);

// The changes the record describes, in the order the installation made
// them, so that undoing them from the last to the first removes the files,
// takes back the registry changes, puts the overwritten files back from the
// backups listed in backupIndex (the overwrite index's text, when there is
// one) and then removes the folders.
std::vector<Change> RecordedChanges(const InstalledRecord& record, const std::optional<std::wstring>& backupIndex);

}  // namespace journal
