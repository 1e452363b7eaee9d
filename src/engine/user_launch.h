// Starting programs as the user who is logged on, from a setup that runs
// elevated (or under another account): the program to open at the end and
// run-program items marked "<NARUNASNA>" must not inherit the setup's rights.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

// Starts the command with the token of a medium-integrity process of the
// active console session (Explorer preferred).  Vista and later.
bool RunAsLoggedOnUser(RunState& s, const std::wstring& program, const std::wstring& arguments,
                       const std::wstring& folder, bool hidden, bool wait);

// Whether the program named by "OPENPROGRAM:" runs elevated: as the
// definition says unless the run decided otherwise.
bool OpenProgramElevated(const RunState& s);

// How the program named by "OPENPROGRAM:" is started: 0 directly, 1 handed
// to the main bootstrapper, 2 to the internet-update bootstrapper, 3 without
// elevation, 4 as the logged-on user.
int OpenProgramLaunchMode(RunState& s);

// The finish page's start of the program or readme.
void OpenAsUser(RunState& s, const std::wstring& target);

// The readme the finish page opens is a document for the user, never one
// for an administrator: a setup that runs elevated, or under another
// account, hands it to the logged-on user (Vista and later).  False when
// the setup runs as that user anyway, or when an administrator's own
// elevated setup could not hand it over: the caller then opens it itself.
bool OpenReadmeAsUser(RunState& s, const std::wstring& readme);

}  // namespace engine
