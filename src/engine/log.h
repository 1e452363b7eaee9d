// The installation log: a header describing the package, the computer and
// the account, then one line per step of the installation.  It is written
// in the setup definition's encoding, with that encoding's byte-order mark,
// through the session's log writer (fileio/log_writer.h), which collects
// lines and writes them in large pieces; its Flush puts what has been
// collected into the file, and is called at the
// end of every phase, before a child program starts and before the run
// ends, so a crash loses at most the lines of the phase it happened in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "engine/log_header_lines.h"
#include "engine/run_state.h"

namespace engine {

// Creates the log in the first folder that accepts it (setup folder, unless
// it lies inside the temporary folder; temporary folder; local application
// data), after deleting old logs of the same name from all three.  When none
// accepts it the run ends with exit code 6.
void CreateLog(RunState& s);

// The header.  Normal: an installation follows (it ends with the BEGIN line)
// or this is the diagnostic run (it ends with the diagnostic blocks).
// Abort: the header alone.
void WriteLogHeader(RunState& s, LogHeaderMode mode);

// Flushes the log (a copy in the installation folder becomes read-only) and
// deletes the helper files the installation extracted.  The slot stays open
// until the run ends.
void CloseLog(RunState& s);

// After a successful installation: keeps a copy in the installation folder
// (KEEPLOGFILE:1) or deletes the log, unless "/SHOWLOG" wants it shown.
void FinishLog(RunState& s);
// Deletes the log of an installation that was cancelled or failed before it
// changed anything.
void DiscardLog(RunState& s);

// A prerequisite ends the run before installing: the log gets the header
// and this one line, then is closed.
void WriteAbortLog(RunState& s, const std::wstring& text);
// The same with several lines after the header.
void WriteAbortLog(RunState& s, const std::vector<std::wstring>& lines);

}  // namespace engine
