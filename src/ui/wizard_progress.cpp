// The progress bar between the file phase's steps: it follows the bytes and
// files copied, and the window keeps answering while a large file is copied.
#include "ui/wizard_form.h"

namespace ui {

namespace {

// A person notices a window that takes 100 ms to react; looking at an empty
// queue costs next to nothing, so many small files may call this freely.
constexpr DWORD kAnswerEveryMs = 10;

}  // namespace

void Wizard::PlanWork(int steps, std::int64_t bytes, int files) {
    span_.Open(steps, bytes, files);
    spanThemedStart_ = themedValue_;
    spanClassicStart_ = classic_;
}

void Wizard::WorkDone(std::int64_t bytes, int files) {
    span_.Done(bytes, files);
    if (progressBar_ && span_.IsOpen()) ShowSpanProgress(span_.StepsWorth());
    AnswerIfDue();
}

void Wizard::KeepAnswering() { AnswerIfDue(); }

void Wizard::ShowSpanProgress(double steps) {
    const int themed = controls::ThemedBarAfter(spanThemedStart_, steps, 100, 5);
    const controls::ClassicBarState classic = controls::ClassicBarAfter(spanClassicStart_, steps);
    if (themed == themedValue_ && classic.value == classic_.value && classic.step == classic_.step) return;
    themedValue_ = themed;
    classic_ = classic;
    ShowBarValue();
}

void Wizard::AnswerIfDue() {
    const DWORD now = ::GetTickCount();
    if (now - lastAnswer_ < kAnswerEveryMs) return;
    lastAnswer_ = now;
    loop().Pump();
}

}  // namespace ui
