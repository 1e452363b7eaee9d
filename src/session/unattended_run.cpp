#include "session/unattended_run.h"

#include <memory>

#include "base/exit_codes.h"
#include "engine/front_end.h"
#include "engine/install_run.h"
#include "engine/install_start.h"
#include "engine/patch_run.h"
#include "engine/log.h"
#include "ui/install_msg.h"
#include "ui/patch_run.h"

namespace session {

namespace {

using definition::LangString;

// The install driver's front end when nobody watches: nothing to draw, and
// nobody to ask for a cancel.  A passive run's notice lives here so that
// the driver's steps keep it painted.
class UnattendedProgress final : public engine::FrontEnd {
public:
    explicit UnattendedProgress(Session& s) : s_(s) {}
    ~UnattendedProgress() override {
        if (s_.frontEnd == this) s_.frontEnd = nullptr;
    }
    UnattendedProgress(const UnattendedProgress&) = delete;
    UnattendedProgress& operator=(const UnattendedProgress&) = delete;

    void OpenPassiveNotice() {
        if (s_.RunMode != definition::RunMode::Passive) return;
        notice_ = std::make_unique<ui::InstallMsg>(s_);
        notice_->Open();
    }
    void CloseNotice() { notice_.reset(); }

    void Advance() override { KeepNoticePainted(); }
    void ShowStatus(std::wstring_view) override { KeepNoticePainted(); }
    void KeepAnswering() override { KeepNoticePainted(); }
    bool CancelRequested() const override { return false; }
    // Only a person cancels, so this is not expected; should the driver
    // ever cancel on its own, the log already says so and a silent run's
    // report gets the message too, but nothing is shown.
    void Cancelled(const std::wstring& message) override {
        CloseNotice();
        if (s_.RunMode == definition::RunMode::Silent) s_.notices.RecordSilent(L"The installation was cancelled.", message);
    }

private:
    void KeepNoticePainted() {
        if (notice_) s_.events.Pump();
    }

    Session& s_;
    std::unique_ptr<ui::InstallMsg> notice_;
};

}  // namespace

void StartUnattended(Session& s) {
    if (s.InstallRunning) return;
    std::wstring folder = engine::OfferedInstallFolder(s);
    // Either one ends a passive or silent run that cannot go on.
    // Nobody is asked before a new folder is made: the run was told where.
    const auto noQuestion = [] { return true; };
    if (!engine::PrepareInstallFolder(s, folder, noQuestion) || engine::VersionStaysInFolder(s, folder))
        s.notices.End(s.ExitCode);
    s.InstallFolder = folder;
    // The shortcut boxes and their scope keep the definition's values: no
    // one changes them in an unattended run.
    const DWORD start = ::GetTickCount();
    UnattendedProgress progress(s);
    progress.OpenPassiveNotice();
    s.InstallRunning = true;
    s.frontEnd = &progress;
    if (engine::RunInstall(s, base::kExitWizardError) == engine::InstallOutcome::SentBack) s.notices.End(s.ExitCode);
    const engine::MinimumDisplay display = engine::MinimumDisplayTime(s, ::GetTickCount() - start, s.ShowProgressBar);
    if (display.waitMs != 0) s.waits->Wait(display.waitMs);
    if (display.finalStep) {
        progress.Advance();
        s.waits->Wait(1000);
    }
    s.notices.CloseLog();
    s.notices.FinishLog();
    progress.CloseNotice();
    s.InstallRunning = false;
    engine::EndWithoutFinishScreen(s);
}

void StartPatchUnattended(Session& s) {
    if (s.InstallRunning) return;
    switch (engine::CheckPatchReadiness(s)) {
    case engine::PatchReadiness::AlreadyInstalled:
        if (s.RunMode == definition::RunMode::Silent)
            s.notices.RecordSilent(L"This update patch appears to already be installed.",
                                   s.LangText(LangString::PatchAlreadyInstalled));
        s.notices.End(base::kExitPatchAlreadyInstalled);
    case engine::PatchReadiness::NothingToPatch:
        if (s.RunMode == definition::RunMode::Silent)
            s.notices.RecordSilent(L"Nothing found to update/patch.", s.LangText(LangString::NothingToPatch));
        s.notices.End(base::kExitNothingToPatch);
    case engine::PatchReadiness::Ready:
        break;
    }
    // The passive run's notice is a window; a silent run shows nothing.
    if (s.RunMode != definition::RunMode::Silent) ui::ApplyPatch(s, nullptr);
    engine::RunPatchInstall(s);
    engine::EndPatchRun(s);
}

}  // namespace session
