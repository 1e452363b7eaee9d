// frmMissingRequirement1: tells the user which component is missing and
// offers its web page, the internet-update helper or the package's own
// installer programs.
#pragma once

#include "prerequisites/requirement_dialog.h"

namespace session {
struct Session;
}

namespace ui {

class MissingRequirementDialog final : public prerequisites::RequirementDialog {
public:
    explicit MissingRequirementDialog(session::Session& s) : s_(s) {}
    void Show(prerequisites::RequirementContext& c, const prerequisites::RequirementOffer& offer) override;

private:
    session::Session& s_;
};

}  // namespace ui
