// The lines of the uninstall definition file ("KVXun.dat"): the record an
// installation leaves in the program folder so that the uninstaller can undo
// exactly what it did, and later setups can recognise the installation.
// Building the lines is pure: everything they say comes in through
// UninstallDefinitionFacts, gathered from the session by the writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

struct UninstallTaskBlock {
    std::wstring action;      // "UNINSTALLCREATE", "UNINSTALLRUN" or "UNINSTALLDELETE"
    std::wstring definition;  // lines joined by CR LF; written as it is
};

struct UninstallDefinitionFacts {
    // Header and <PROGRAMINFO>.
    std::wstring programName;
    std::wstring versionSuffix;  // " " + version, or empty
    std::wstring engineVersion;  // major.minor
    std::wstring uninstallerFileName;  // empty: the installation has no uninstaller
    std::wstring uninstallerFullPath;  // empty: not known
    std::wstring declaredType;
    bool removeProgramFolder = false;
    bool upgradeIntoOldFolder = false;
    bool adminRequired = false;
    int installMode = 0;
    std::wstring installedUnderUser;
    std::wstring loggedOnUser;
    int mode64 = 0;  // 0, 1 (registry as 64-bit) or 2
    std::wstring officeFirstRunAdded;
    std::wstring programFolder;

    // <MISCELLANEOUS>.
    long languageNumber = 0;
    std::wstring languageName;
    bool languageForced = false;
    int processCloseMode = 0;
    int displayVersion = 0;
    std::wstring patchesIncluded;
    std::wstring uninstDiag;
    int overwriteBackupFolder = 0;  // 0: none
    int systemBackupFolder = 0;     // 0: none
    std::wstring patchedProgramDefinition;  // a patch: the patched program's KVXun file
    bool autoKeepExtraFiles = false;
    std::wstring mainProgram;
    bool requiresElevatedAdmin = false;
    int uninstallShellRefresh = 0;
    bool noVirtualStoreProcess = false;
    std::wstring openUrlUninstall;
    std::vector<std::wstring> accountRightLines;
    std::vector<UninstallTaskBlock> taskBlocks;  // already limited to systems above version 5
    std::vector<std::wstring> aclLines;

    // <UNINSTALLFILES>.
    std::vector<std::wstring> installedFiles;  // in installation order
    bool listUninstaller = false;              // the uninstaller's own path follows the files
    std::vector<std::wstring> extraFiles;
    std::wstring keptLogCopy;                  // empty: no copy of the log is kept
    std::vector<std::wstring> createdFolders;  // in creation order
    std::vector<std::wstring> keepFiles;       // never listed for removal

    // The rest.
    std::vector<std::wstring> registryLines;  // old version's first, then this run's
    std::vector<std::wstring> runPrograms;
    std::vector<std::wstring> parentFolders;  // deepest first
};

struct UninstallDefinition {
    std::vector<std::wstring> lines;
    // Entries left out because the package keeps them on removal.
    std::vector<std::wstring> keptEntries;
};

// Header line 3: "*For <name><suffix>" padded with blanks to 63 characters,
// or one blank when longer, then "*".
std::wstring ProductHeaderLine(std::wstring_view programName, std::wstring_view versionSuffix);

// Takes the facts by value: their file list moves into the lines.
UninstallDefinition BuildUninstallDefinition(UninstallDefinitionFacts facts);

// The first n from 0 for which the candidate is free, KVXun999.dat when
// every name is taken.
inline constexpr int kLastUninstallDefinitionNumber = 999;
std::wstring UninstallDefinitionName(int number);

}  // namespace records
