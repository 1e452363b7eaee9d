// The run's own state, in named parts each with one owner: what this run has
// done so far, that the installation's later steps, its rollback and its
// records read back.  Nothing here comes from the definition or the machine.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "definition/definition_blocks.h"
#include "definition/program_settings.h"

namespace engine {

// What the file phase did (create_folder.cpp, file_copy.cpp, file_backups.cpp).
// Every change itself is in the journal; these count and number it.
struct FilesDone {
    int createdFolders = 0;       // folders made, at most 30,000
    double installedSizeKb = 0;   // verified copies, for the estimated size
    int overwrittenFiles = 0;
    // A CreateFolder failure kept for the file phase to report as fatal.
    std::optional<base::RuntimeError> createFolderError;
    // Backups of replaced files: folder numbers (0 = not made) and the index
    // files' slots while they are open (0 = closed).
    int versionedBackups = 0;
    int overwriteBackupFolder = 0, versionedBackupFolder = 0;
    int overwriteIndexSlot = 0, versionedIndexSlot = 0;
};

// Files in use, staged to be moved into place at the next restart (in_use.cpp).
struct FilesInUse {
    int counter = 0;
    std::wstring folder, base;
    int folderNumber = 0;  // 0: nothing staged in this run
    int treeCreated = 0;   // 1 "InUseProcessing" made, 2 also its parent
    bool registration = false;
    bool helperReady = false;
};

// How the run ends beyond its exit code: a file waits for the next restart,
// or a program it ran asked for one (in_use.cpp, run_program.cpp).
struct Outcome {
    bool restartNeeded = false;
    // Associations, classes or web shortcuts changed: the shell is told at
    // the end, whatever the definition says (file_associations.cpp,
    // registry_statements.cpp, shortcuts.cpp).
    bool shellChanged = false;
};

// The user's files of an upgrade on their way across the old version's
// removal (upgrade_carry.cpp, upgrade_forward.cpp).
struct UpgradeState {
    bool itemsWaiting = false;  // user files wait in the temporary area
    // Set when this run finishes an upgrade that an earlier run left after
    // the old version was removed: the folder that run installed into.
    std::wstring interruptedRunFolder;
    // Set by a rollback past the old version's removal: where the user's
    // files wait for the next run, in the words the failure notice adds.
    std::wstring keptForNextRun;
    // Files numbered in the temporary area so far.
    int carriedFiles = 0;

    // The old version's records that its removal reads (its own, then the
    // patches' it removes with it), and their overwrite backups' folder
    // numbers (upgrade_in_place.cpp).
    std::vector<std::wstring> affectedRecords;
    std::vector<int> oldBackupFolders;
    // Their file lines by path in capitals: a file carried through the
    // temporary area keeps its line's marks in the new records.
    std::map<std::wstring, std::wstring> oldFileLines;
    // The journal's entries that put the edited records in place: a
    // rollback takes them back only while the old version is there.
    std::vector<std::size_t> recordReplacements;
    // Lines for the new records besides this run's files: the files an
    // upgrade kept where they were.
    std::vector<std::wstring> keptFileLines;
    // Patches the old version recorded that the new one contains
    // (SETINSTALLEDPATCHIFEXIST:): recorded again beside the definition's
    // own SETINSTALLEDPATCH: names (patch_record.cpp).
    std::vector<std::wstring> includedPatches;
};

// What the check for programs in the way found (conflicts.cpp): the
// processes Restart Manager named, each of which lengthens the wait for an
// old version's uninstaller (upgrade_old_version.cpp).
struct ConflictsFound {
    int restartManagerProcesses = 0;
};

// The program opened at the end (execution_level.cpp, user_launch.cpp):
// whether it runs elevated, once the run has decided otherwise than the
// definition says (its manifest asks for an administrator, or it is opened
// as the logged-on user).
struct OpenProgramDecision {
    std::optional<bool> elevated;
};

// What the security steps did, for the records (account_rights_phase.cpp,
// permissions.cpp).
struct SecurityDone {
    // The account-right changes made, each as the item that undoes it.
    std::vector<definition::AccountRightItem> rightsUndo;
    // The permission tool could not be prepared: no permission item was
    // applied, so the records list none.
    bool permissionsSkipped = false;
};

struct RunContext {
    // What this run installs, decided once the installed versions were
    // looked at: a package that may upgrade one is an upgrade of the version
    // found (Patch, as the log and the records name it) or a first
    // installation (Application); a patch stays a patch.  Until then the
    // declared kind holds (driver_phases.h, InstallKindOfRun).
    std::optional<definition::InstallKind> installKind;
    // The tasks that start the programs of "<NOUAC>" shortcuts, made after
    // the definition's own task items (no_uac_shortcuts.cpp).
    std::vector<definition::TaskItem> helperTasks;
    // The uninstaller's file name in the program folder: the definition's,
    // or for a patch the patched program's own, which removes the patch too
    // (driver_files.cpp, once the uninstaller is extracted; read through
    // phases::UninstallerName).
    std::wstring uninstallerName;
    FilesDone filesDone;
    FilesInUse inUse;
    UpgradeState upgrade;
    ConflictsFound conflicts;
    Outcome outcome;
    OpenProgramDecision openProgram;
    SecurityDone security;
};

}  // namespace engine
