// A package that lacks files its definition names is refused before the
// first screen: nothing has changed yet, and the author or the user who
// copied the package without its files learns which ones are missing
// instead of meeting a rollback half-way through the installation.
#pragma once

#include "session/session.h"

namespace session {

// Ends the run (exit code 1, language string 34 followed by the names) when
// an <INSTALL> source whose error mode stops the installation is missing
// from the package folder.  The names go to the message, an installation
// log with the abort header and the silent error report.  Nothing happens
// in the diagnostic run, which only describes the package.
void RefuseMissingPayload(Session& s);

}  // namespace session
