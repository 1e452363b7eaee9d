/*
 * Decides from the account facts whether the handling must elevate. It also steers a
 * non-administrator to the web page before the dialog, and narrows the dialog's offer to what the
 * connection and the helper allow.
 */
#include "prerequisites/requirement_rights.h"

#include "base/exit_codes.h"
#include "prerequisites/requirement_state.h"

namespace prerequisites {

bool InstallNeedsElevation(const RequirementContext& c) {
    if (!c.isAdmin) return true;
    const int code = c.elevationCode;
    return code == 0 || code == 3 || code == 6;
}

void CheckAdminForRequirement(RequirementContext& c) {
    // Only Windows 6 or later, a non-administrator and elevation code 0 go on. Every other case
    // returns with the action untouched.
    if (c.os.OsMajor < 6 || c.isAdmin || c.elevationCode != 0) return;
    if (c.state.RequirementAction == kActionStop || c.state.RequirementAction == kActionWebPage) return;
    if (!c.state.RequirementWebPage.empty() || !c.state.RequirementWebPage64.empty()) {
        c.state.RequirementAction = kActionWebPage;
        return;
    }
    // There is no web page to fall back on, so the run stops with the administrator-required text.
    base::Stop(c.notices, c.LangText(definition::LangString::AdministratorRequired),
                   L"Administrator account required to install this.", base::kExitAdminRequired);
}

int SettleRequirementAction(int action, bool connected, const std::wstring& connectionType, bool helperExists) {
    // Examples: action 3 offline becomes 2. Action 1 with the helper, connected, and connection
    // type "LAN" becomes 3; any other type gives 2. Actions 0, 2 and 4 pass through unchanged.
    if (action == kActionHelper && (!connected || !helperExists)) return kActionWebPage;
    if (action == kActionHelperOnLan)
        return helperExists && connected && connectionType == L"LAN" ? kActionHelper : kActionWebPage;
    return action;
}

}  // namespace prerequisites
