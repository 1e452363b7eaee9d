// Reading the setup definition into the session and running the settings
// parser: where the file or resource is found, how its faults end the run.
#pragma once

#include "session/session.h"

namespace session {

// Language string 34 as the silent error report gives it: the report's short
// texts are English whatever the language.
inline constexpr wchar_t kPackageFilesInaccessibleEnglish[] =
    L"Setup Error! This setup program could not access one or more of the files it needed. If "
    L"you received this program as a .ZIP file, make sure you EXTRACT all of the files to the same "
    L"folder before running Setup.";

// Finds, reads, unscrambles and decodes the definition; fills the session's
// definition lines and writes the diagnostic dumps.  Ends the run (exit code
// 1) when no definition can be read.
void LoadDefinition(Session& s);

// Section bounds; ends the run (exit code 2) when <PROGRAMINFO> or <INSTALL>
// is incomplete.
void FindSections(Session& s);

// Program-settings pass 1 or 2; a fault in the definition ends the run.
void ParseProgramSettings(Session& s, int pass);

// Pass 2 as InitialLoad runs it: the account settings that the account
// decision settled are put back afterwards.
void ParseProgramSettingsKeepingAccounts(Session& s);

}  // namespace session
