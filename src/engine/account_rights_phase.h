// The account-right phase: each "MODIFYRIGHTS:" item grants a right to an
// account or takes it away through the LSA, and an item that changed
// something is left holding its undo (the opposite direction) for the
// uninstall definition file.  An item that changed nothing, or whose change
// is to stay, is left with no account and so is not recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "definition/definition_blocks.h"
#include "engine/account_names.h"
#include "journal/account_rights.h"
#include "session/session.h"

namespace engine {

// A right name in the spelling Windows uses, whatever its case.
std::wstring NormaliseRightName(const std::wstring& right);

// The items in definition order; returns true when any change succeeded
// (the policy was then refreshed).
bool ModifyAccountRights(std::vector<definition::AccountRightItem>& items, const CurrentUser& user,
                         journal::AccountRightsApi& lsa, const std::function<void(const std::wstring&)>& log);

// The driver's step: the phase framed in the log, on the real LSA.
void RunAccountRightPhase(session::Session& s);

}  // namespace engine
