// Whether installing a missing component needs rights this process lacks,
// and which of its offers the dialog can really make.
#pragma once

#include <string>

#include "prerequisites/requirement_context.h"

namespace prerequisites {

// Something the handling starts must be elevated: a standard user, or an
// administrator without an administrator token (the account decision's
// elevation codes 0, 3 and 6).
bool InstallNeedsElevation(const RequirementContext& c);

// Before the dialog: a standard user without UAC cannot install the
// component; the web page is offered instead, or the run ends (exit 30).
void CheckAdminForRequirement(RequirementContext& c);

// The offer the dialog makes for an action, given the connection and
// whether the internet-update helper is there: 1 becomes 3 on a LAN with
// the helper, else 2; 3 becomes 2 offline or without the helper.
int SettleRequirementAction(int action, bool connected, const std::wstring& connectionType, bool helperExists);

}  // namespace prerequisites
