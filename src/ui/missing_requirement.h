// frmMissingRequirement1: tells the user which component is missing and
// offers its web page, the internet-update helper or the package's own
// installer programs.
#pragma once

#include "prerequisites/requirement_dialog.h"

namespace ui {

struct WindowedRun;

class MissingRequirementDialog final : public prerequisites::RequirementDialog {
public:
    explicit MissingRequirementDialog(ui::WindowedRun& s) : s_(s) {}
    void Show(prerequisites::RequirementContext& c, const prerequisites::RequirementOffer& offer) override;

private:
    ui::WindowedRun& s_;
};

}  // namespace ui
