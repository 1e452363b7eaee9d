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
#include "engine/run_state.h"

namespace engine {

// A right name in the spelling Windows uses, whatever its case.
std::wstring NormaliseRightName(const std::wstring& right);

// The items in definition order; returns each change made, as the item
// that undoes it, for the records (none for an item marked not to be
// undone).  The policy is refreshed when any change succeeded.
std::vector<definition::AccountRightItem> ModifyAccountRights(const std::vector<definition::AccountRightItem>& items,
                                                              const CurrentUser& user, journal::AccountRightsApi& lsa,
                                                              const std::function<void(const std::wstring&)>& log);

// The driver's step: the phase framed in the log, on the real LSA.
void RunAccountRightPhase(RunState& s);

}  // namespace engine
