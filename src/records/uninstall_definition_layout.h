// The lines of the uninstall definition file ("KVXun.dat"): the record an
// installation leaves in the program folder so that the uninstaller can undo
// exactly what it did, and later setups can recognise the installation.
// Making the lines is pure: everything they say comes in through
// UninstallDefinitionFacts, gathered from the session by the writer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace records {

// Takes the file's lines one by one, in order: refers to a callable for
// the length of one call, which is all the lines are made for.
class LineSink {
public:
    template <typename Take>
        requires(!std::is_same_v<std::remove_cvref_t<Take>, LineSink>)
    LineSink(Take&& take)  // a lambda converts, as to std::function
        : target_(const_cast<void*>(static_cast<const void*>(std::addressof(take)))),
          call_([](void* target, std::wstring_view line) {
              (*static_cast<std::remove_reference_t<Take>*>(target))(line);
          }) {}
    void operator()(std::wstring_view line) const { call_(target_, line); }

private:
    void* target_;
    void (*call_)(void*, std::wstring_view);
};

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
    // The files the run's journal recorded, handed to the sink newest first
    // while the lines are made: the lines of a hundred thousand files are
    // never held all at once.  None when empty.
    std::function<void(const LineSink&)> recordedFilesNewestFirst;
    std::vector<std::wstring> installedFiles;  // in installation order, after the recorded ones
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

// Header line 3: "*For <name><suffix>" padded with blanks to 63 characters,
// or one blank when longer, then "*".
std::wstring ProductHeaderLine(std::wstring_view programName, std::wstring_view versionSuffix);

// Hands the file's lines to `write` in order; returns the entries left out
// because the package keeps them on removal.
std::vector<std::wstring> MakeUninstallDefinition(const UninstallDefinitionFacts& facts, const LineSink& write);

// The first n from 0 for which the candidate is free, KVXun999.dat when
// every name is taken.
inline constexpr int kLastUninstallDefinitionNumber = 999;
std::wstring UninstallDefinitionName(int number);

}  // namespace records
