// Starting the installation and ending a run that shows no finish screen:
// the decisions that the wizard's Next and the unattended start (passive
// and silent runs, which load no form) both make, in one place.  They reach
// the user only through the run's notices, so a silent run calls no window
// code on the way.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "engine/run_state.h"

namespace engine {

// The product name, followed by its version when the definition shows it.
std::wstring ProductLabel(const RunState& s);

// The folder the first screen offers: the installed version's own folder
// when an upgrade may not move it, else the default installation folder.
std::wstring OfferedInstallFolder(const RunState& s);

// Turns the folder chosen (or offered) into the one to install to: checks
// the free space, puts a product folder under the bare base folder and, in
// interactive runs, refuses unusable folders and asks `confirmNewFolder`
// before a new folder other than the default one is made.  False when the
// installation must not start; the person was told, or a passive or silent
// run has ended.
bool PrepareInstallFolder(RunState& s, std::wstring& folder, const std::function<bool()>& confirmNewFolder);

// An upgrade that keeps the old version must not install into its folder.
// True when it would: the message was shown (silent runs report it) and a
// passive or silent run has ended.
bool VersionStaysInFolder(RunState& s, const std::wstring& folder);

// How long the installing screen or the passive notice stays up after an
// installation that took `tookMs`: a wait, then (with the progress bar on)
// the bar's last step and one second more.  A silent run shows neither and
// does not wait.
struct MinimumDisplay {
    DWORD waitMs = 0;
    bool finalStep = false;
};
MinimumDisplay MinimumDisplayTime(const RunState& s, DWORD tookMs, bool progressBarShown);

// The end of a run without the finish screen (passive and silent runs, or
// none asked for): the restart, or its deferral to exit code 3010, and the
// program opened as the user.
[[noreturn]] void EndWithoutFinishScreen(RunState& s);

}  // namespace engine
