// What each exit code of Setup.exe (and of the bootstrapper in front of it
// in a one-file package) tells a deployment system, in the words of the
// two systems the package tool writes for.  The README's section
// "Deploying to many computers" gives the same table.
#pragma once

#include <vector>

namespace package_tool {

struct ExitCodeMeaning {
    int code;
    // The Windows Package Manager's ReturnResponse; "success" for a code
    // that means installed (InstallerSuccessCodes); null when no response
    // of winget's fits better than its own "failed with code N".
    const wchar_t* winget;
    // Intune's return-code type: success, softReboot, hardReboot, retry or
    // failed.
    const wchar_t* intune;
};

// Every documented code, lowest first.
const std::vector<ExitCodeMeaning>& ExitCodeMeanings();

}  // namespace package_tool
