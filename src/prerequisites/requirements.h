// The computer the package needs: memory, processor speed and cores,
// display resolution and colour depth (checked at start-up), and free disk
// space on the chosen drive (checked when the installation starts).
#pragma once

#include <string>

#include "prerequisites/requirement_context.h"

namespace prerequisites {

// Measures everything first, then ends the run with the first failure in the
// order memory (31), speed and cores (32), resolution (33), colour depth
// (34).  The caller skips it for "/BYPASSCHECKS" and the diagnostic run.
void CheckSystemRequirements(RequirementContext& c);

struct DiskSpaceCheck {
    int result = -1;  // 1 enough, 0 not enough, -1 cannot tell
    std::wstring freeText, totalText;
};
// Free space of the drive with this letter against an "HD:" requirement.
DiskSpaceCheck CheckDiskSpace(wchar_t driveLetter, const std::wstring& requirement);

// The texts of a failed disk check: the message shown, and the silent
// report's short text.
struct DiskSpaceMessages {
    std::wstring shown, silent;
};
DiskSpaceMessages DiskSpaceFailure(const RequirementContext& c, const std::wstring& freeText);

}  // namespace prerequisites
