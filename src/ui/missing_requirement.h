// frmMissingRequirement1: tells the user which component is missing and
// offers its web page, the internet-update helper or the package's own
// installer programs.
#pragma once

#include "prerequisites/requirement_dialog.h"

namespace ui {

class MissingRequirementDialog final : public prerequisites::RequirementDialog {
public:
    void Show(session::Session& s, const prerequisites::RequirementOffer& offer) override;
};

}  // namespace ui
