// What the run knows about the missing component being handled, and what
// the custom prerequisites told the installation.  The application keeps it
// for the whole run.
#pragma once

#include <string>
#include <vector>

namespace prerequisites {

// The ways a missing component can be dealt with (ACTIONTOTAKE:).
enum RequirementActionKind : int {
    kActionStop = 0,
    kActionHelperOnLan = 1,   // the internet-update helper on a LAN, else the web page
    kActionWebPage = 2,
    kActionHelper = 3,        // the internet-update helper on any connection
    kActionInstallers = 4,    // the package's own installer programs
};

struct RequirementState {
    // The requirement being handled; every PrepareRequirement overwrites them.
    std::wstring RequirementName;
    int RequirementAction = kActionStop;
    bool RequirementLongerWait = false;
    std::wstring RequirementWebPage, RequirementWebPage64;
    std::wstring RequirementDownloads;  // one name, or several joined by " /DL:"
    std::wstring RequirementListUrl;
    int RequirementIndex = 0;           // 1-based block number
    std::wstring RequirementRunList;    // installer commands joined by "<RUN>"
    // The exit code the handling has settled on for the end it is heading
    // to (0: none yet; the end then takes its own).
    int exitCode = 0;

    // For the installation: the Access version a prerequisite asked for, the
    // Access trusted locations (special flag 3), the Office versions the
    // checkers found, and the Access folder and width a checker reported.
    std::wstring RequiredAccessVersion;
    bool AddAccessTrustedLocations = false;
    std::vector<std::wstring> OfficeVersionsFound;
    std::wstring CheckerAccessFolder, CheckerAccessBits;
};

}  // namespace prerequisites
