// The "Copying Files" phase: every <INSTALL> item in order, with backups of
// what it replaces, files in use staged for the next restart, and a full
// rollback when an item that may not fail does.
#pragma once

#include <string>
#include <vector>

#include "engine/run_state.h"

namespace engine {

enum class FilePhaseResult { Completed, GoBack };

// Completed, or GoBack (ExitCode 35) when files of the package already
// exist in a program folder that may not be overwritten.  A fatal item
// error rolls the installation back and ends the run with exit code 3.
FilePhaseResult RunFileInstallation(RunState& s);

// An item source with a file pattern ("*.dll"): it stands for many files.
bool IsPatternSource(const std::wstring& source);

// The phase moves the progress bar exactly this many times.
inline constexpr int kFilePhaseProgressSteps = 11;
// Item numbers (from 1) at which the progress bar moves, for n items.
std::vector<int> ProgressPoints(int itemCount);
// Folder numbers (from 1) at which a pattern item moves the progress bar,
// spreading `steps` over `folders`.
std::vector<int> FolderProgressPoints(int folders, int steps);

}  // namespace engine
