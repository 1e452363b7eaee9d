// Facts about the running program file: where it lies, its name and the
// version resource it carries.
#pragma once

#include <string>

#include "session/session.h"

namespace session {

// Fills ExeFolder, ExeName and ExeVersion.
void ReadProgramFile(Session& s);

// A string of the program file's version resource ("FileDescription",
// "Comments", ...), empty when absent.
std::wstring ProgramVersionString(const Session& s, const wchar_t* name);

// The engine version: "major.minor" of the program file, or, when the major
// part is 0, the text after "KVX SETUP V" in the Comments (or Comments2).
std::wstring EngineVersionFrom(const engine::ExeVersionInfo& version, const std::wstring& comments,
                               const std::wstring& comments2);

// The window title from FileDescription: kept when it does not name the
// engine itself; "Setup" when it is 40 characters or longer.
std::wstring AppTitleFrom(const std::wstring& fileDescription, const std::wstring& current);

}  // namespace session
