// Stage 2 of the placeholders: the values only the installation knows (the
// folder the user chose, the folder of the version being upgraded, the
// Office Access run-time), put into the install items and the settings that
// hold paths.
#pragma once

#include "engine/run_state.h"

namespace engine {

inline constexpr int kProgramPaths = 0;
inline constexpr int kAccessPaths = -1;

// Replaces the placeholders of the mode whose values are known: program
// paths ("<PROGRAMFOLDER>", "<UPGRADEFOLDER>" and the system-folder markers
// of uninstall lines and permission objects) or Access paths
// ("<ACCESSFOLDER>", "<FUNCTION:ACCNUMBIT>").  Pure: no system calls.
void ApplyProgramPaths(RunState& s, int mode);

// ApplyProgramPaths as the install driver calls it: an error ends the run
// with exit code 5.
void ResolveProgramPaths(RunState& s, int mode);

}  // namespace engine
