// What the missing-requirement dialog's buttons do, and the installer
// programs the install driver runs just before the installation.  The
// silent path of the dialog uses the same steps.
#pragma once

#include "machine/program_launch.h"
#include "prerequisites/requirement_context.h"

namespace prerequisites {

// Opens the requirement's web page (unless the run is silent), writes the
// abort log and ends the run: exit code 17 unless one is already set.
[[noreturn]] void FollowWebPagePath(RequirementContext& c, machine::ProgramLauncher& launcher);

// Cancel, or the close box: the abort log and exit code 17 (the close box
// keeps a code that is already set).
[[noreturn]] void CancelRequirement(RequirementContext& c, bool closeBox);

// The package's installer programs of RequirementRunList, in order; returns
// when the requirement's block passes afterwards, else ends the run (18, 19).
void InstallWithInstallers(RequirementContext& c, machine::ProgramLauncher& launcher);

// The internet-update helper with the requirement's downloads; returns when
// the block passes afterwards, else ends the run (17, 18).
void InstallWithHelper(RequirementContext& c, machine::ProgramLauncher& launcher);

// The install driver's step: the deferred installer programs of every block
// still failed, each block evaluated again after them.  May end the run
// (18, 19).
void RunPreinstallPrerequisites(RequirementContext& c, machine::ProgramLauncher& launcher);

// The instructions given to the helper: "/URL:" list [" /RMODE"] " /DL:" names.
std::wstring HelperInstructions(const std::wstring& listUrl, const std::wstring& downloads);

}  // namespace prerequisites
