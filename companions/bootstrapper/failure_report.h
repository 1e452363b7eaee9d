// How the bootstrapper tells that it could not go on: a message box, or in
// silent runs (nobody to read one) the same silent error report that
// Setup.exe writes, so that a deployment script finds the reason in one place.
#pragma once

#include <string>

namespace bundle {

void ReportFailure(bool silent, const std::wstring& title, const std::wstring& shortReason,
                   const std::wstring& detail);

}  // namespace bundle
