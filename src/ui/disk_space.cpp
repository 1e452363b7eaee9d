/*
 * Decides whether too little free space on the chosen folder's drive stops the installation. When
 * RunMode is 0, the failure text is kept in PendingMessage and shown in a message box; in other
 * modes it goes to base::Stop with kExitNoDiskSpace.
 */
#include "ui/disk_space.h"

#include "base/exit_codes.h"
#include "base/notices.h"
#include "prerequisites/requirements.h"
#include "ui/notice.h"

namespace ui {

bool DiskSpaceStopsInstall(session::Session& s, const std::wstring& folder) {
    // With no HD requirement, or a folder without a drive letter such as "\\server\share", nothing
    // is checked.
    if (s.HdRequired.empty() || folder.size() < 2 || folder[1] != L':') return false;
    const prerequisites::DiskSpaceCheck check = prerequisites::CheckDiskSpace(folder[0], s.HdRequired);
    // Any result other than 0 lets the installation go on.
    if (check.result != 0) return false;
    const prerequisites::DiskSpaceMessages texts = prerequisites::DiskSpaceFailure(s.requirements, check.freeText);
    if (s.RunMode == 0) {
        s.PendingMessage = texts.shown;
        MsgBoxCustom(s, texts.shown);
        return true;
    }
    base::Stop(s.notices, texts.shown, texts.silent, base::kExitNoDiskSpace);
}

}  // namespace ui
