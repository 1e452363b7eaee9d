// The missing-requirement dialog as the requirement handling sees it: the
// user interface shows it, its buttons call back into the handling
// (requirement_actions.h).
#pragma once

#include "prerequisites/requirement_context.h"

namespace prerequisites {

struct RequirementOffer {
    int action = 0;              // settled: 2 web page, 3 helper, 4 installer programs
    bool showShield = false;     // the install button starts something that asks for elevation
};

class RequirementDialog {
public:
    virtual ~RequirementDialog() = default;
    // Modal; returns only when the component was installed and its block now
    // passes.  Every other way out ends the run.
    virtual void Show(RequirementContext& c, const RequirementOffer& offer) = 0;
};

}  // namespace prerequisites
