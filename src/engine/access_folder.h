// Where Microsoft Access is installed and how wide it is, for the
// "<ACCESSFOLDER>" and "<FUNCTION:ACCNUMBIT>" placeholders and the acc32 and
// acc64 file flags.  The Access checker of a custom prerequisite normally
// reports both; the registry of the installed Office is the second source.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

// The Access.Application version the class registration points at (8 for
// "Access.Application.8"), or 0 for a text that names no Access version.
int AccessVersionFromCurVer(const std::wstring& curVer);

// "32" or "64" from the machine field of a program's PE header; empty when
// the header cannot be read or names another machine.
std::wstring ProgramBitness(const std::wstring& path);

// Reads the installed Access's folder from the registry (the 32-bit view
// first, then the 64-bit one on 64-bit Windows) and its width from its
// MSACCESS.EXE; sets AccessFolder and AccessBits.  Without a registered
// Access the checker's report is used.  The registry view in effect before
// the call is in effect after it.
void DetectAccessFolder(RunState& s);

// The install driver's step: when a prerequisite checks for Office or
// Access, settles the Access folder and puts it into the definition's
// Access placeholders.
void InsertAccessFolder(RunState& s);

}  // namespace engine
