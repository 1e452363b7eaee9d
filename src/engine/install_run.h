// The one entry point of an installation, for the wizard, the patch dialog
// and the unattended start alike: the journal, the installation folder, the
// install driver, and what happens when any of it fails, is cancelled or was
// interrupted by an earlier run's end.
#pragma once

#include <optional>
#include <string>

#include "engine/run_state.h"

namespace engine {

enum class InstallOutcome {
    Completed,  // installed; the journal's file is gone
    SentBack,   // the file phase refused to overwrite: everything is taken back, the user chooses again
};

// Installs into s.InstallFolder (made here, with its missing parents).  An
// unexpected error is written to the log, the installation is taken back and
// the run ends with errorExitCode (28 from the wizard, 23 from the patch
// dialog); any other end of the run with a failure code takes the
// installation back too, whichever phase it came from.
InstallOutcome RunInstall(RunState& s, int errorExitCode);

// Why a folder cannot be the program's own: a folder of Windows or of the
// user as a whole (its removal would take what lies there), a file, or a
// path too long for Windows to start the uninstaller from.  Checked by the
// wizard when the user chooses, and again before anything is made.
struct FolderRefusal {
    std::wstring message, silentShort;
};
std::optional<FolderRefusal> InstallFolderRefusal(const RunState& s, const std::wstring& folder);

// Acts on a cancel the front end asked for, when the driver is at a safe
// point and cancelling is allowed; otherwise returns at once.
void ActOnCancelRequest(RunState& s);

// A run of this package that was killed or lost its power left its journal:
// it is undone now, before this run changes anything, and the log of this
// run will say so.  A run of the package still going on is left alone.
void RecoverInterruptedRun(RunState& s);

}  // namespace engine
