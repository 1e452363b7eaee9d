// What the file phase's item handlers share while the phase runs.
#pragma once

#include <string>

#include "base/errors.h"
#include "definition/install_items.h"
#include "engine/file_copy.h"
#include "engine/file_retry_as_user.h"
#include "engine/run_state.h"

namespace engine::files {

struct PhaseState {
    RunState& s;
    bool overwriteAllowed = false;  // may overwrite inside the program folder
    bool goBack = false;            // a file exists where overwriting was refused
    bool redirectionChanged = false;
    int remainingSteps = 0;         // progress steps left for the first pattern item
    bool folderStepsTaken = false;  // only the first pattern item spreads them
    int folderStepsMade = 0;
    bool fontsMode = false;         // the target folder is the Fonts folder
    int bitness = 32;
    int failedSteps = 0;            // steps that failed and were skipped (error mode 0)
    bool retryImpersonating = false;  // a failed step is being repeated as the logged-on user
};

// An error that ends the installation whatever the item's error mode
// (64-bit redirection that cannot be switched, a file in use in a
// current-user installation).
struct FatalFileError : base::RuntimeError {
    using base::RuntimeError::RuntimeError;
};

// Runs one step of an item.  A step that fails in an administrator's install
// for a standard user is repeated once as that user.  An item with error
// mode 0 skips a step that fails and goes on with the next; otherwise the
// error ends the item (and, in RunFileInstallation, the installation).
template <typename F>
void Step(PhaseState& st, const definition::FileItem& item, F&& step) {
    try {
        step();
        return;
    } catch (const FatalFileError&) {
        throw;
    } catch (const base::RuntimeError& error) {
        if (!StartRetryAsLoggedOnUser(st, error)) {
            if (item.ErrorMode > 0 || error.number() == kDiskFull) throw;
            ++st.failedSteps;
            return;
        }
    }
    try {
        step();
    } catch (const FatalFileError&) {
        EndRetryAfterError(st);
        throw;
    } catch (const base::RuntimeError& error) {
        EndRetryAfterError(st);
        if (item.ErrorMode > 0 || error.number() == kDiskFull) throw;
        ++st.failedSteps;
    }
}

bool InProgramFolder(const RunState& s, const std::wstring& path);
// Clears the attributes of an existing target and deletes it; a failure
// means the file is in use, which is handed to the restart replacement
// (versioned: a library or system file).  Returns whether the target is
// gone and the new file can be copied.
bool RemoveForReplacement(PhaseState& st, const definition::FileItem& item, const std::wstring& source,
                          const std::wstring& target, bool versioned, bool noRegister);
// How a copied file is recorded: as an installed file the uninstall
// definition file lists, or for a rollback only (a library, which its
// counting lists with its marks, or the uninstaller, which has a line of its
// own).
enum class CopyRecord { Listed, RollbackOnly };
// The copy every item kind makes, with the item's attributes and the
// session's move threshold; logs the warning when it fails.  sourceSize as
// for BestFileCopy.  The target is recorded in the journal before the copy
// starts, so whatever part of it happens is taken back by a rollback.
bool CopyItemFile(PhaseState& st, const definition::FileItem& item, const std::wstring& source,
                  const std::wstring& target, CopyRecord record, std::int64_t sourceSize = -1);

// Item kinds (file_versioned.cpp).
bool IsVersionedLibrary(const std::wstring& target);
bool IsSystemFile(const RunState& s, const std::wstring& target);
void InstallSystemFile(PhaseState& st, const definition::FileItem& item);
// A library outside the system folder; `single` is false for a file of a
// pattern item.
void InstallVersionedLibrary(PhaseState& st, const definition::FileItem& item, const std::wstring& source,
                             const std::wstring& target, bool single);

}  // namespace engine::files
