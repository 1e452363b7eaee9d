#include "prerequisites/requirement_rights.h"

#include "base/exit_codes.h"
#include "prerequisites/requirement_state.h"
#include "session/abort.h"

namespace prerequisites {

bool InstallNeedsElevation(const session::Session& s) {
    if (!s.IsAdmin) return true;
    const int code = s.ElevationCode;
    return code == 0 || code == 3 || code == 6;
}

void CheckAdminForRequirement(session::Session& s) {
    if (s.os.OsMajor < 6 || s.IsAdmin || s.ElevationCode != 0) return;
    if (s.RequirementAction == kActionStop || s.RequirementAction == kActionWebPage) return;
    if (!s.RequirementWebPage.empty() || !s.RequirementWebPage64.empty()) {
        s.RequirementAction = kActionWebPage;
        return;
    }
    session::Abort(s, s.LangText(definition::LangString::AdministratorRequired),
                   L"Administrator account required to install this.", base::kExitAdminRequired);
}

int SettleRequirementAction(int action, bool connected, const std::wstring& connectionType, bool helperExists) {
    if (action == kActionHelper && (!connected || !helperExists)) return kActionWebPage;
    if (action == kActionHelperOnLan)
        return helperExists && connected && connectionType == L"LAN" ? kActionHelper : kActionWebPage;
    return action;
}

}  // namespace prerequisites
