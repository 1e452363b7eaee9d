/*
 * Turns work reported during a span of bar steps into a fractional step count, then into a bar
 * position. Call Open first, then Done as bytes and files finish and Step as each bar step
 * arrives. The last Step closes the span. StepsWorth weighs bytes against files. ThemedBarAfter
 * and ClassicBarAfter replay the whole steps and add the part step.
 */
#include "controls/progress_span.h"

#include <algorithm>
#include <cmath>

namespace controls {

namespace {

// How much of the span's worth the bytes carry when there are both bytes
// and files.
constexpr double kBytesWeight = 0.8;

}  // namespace

// Resets everything, done counts included, so a reopened span starts from nothing; negative sizes
// count as zero.
void ProgressSpan::Open(int steps, std::int64_t bytes, int files) {
    *this = ProgressSpan();
    steps_ = std::max(steps, 0);
    bytes_ = std::max<std::int64_t>(bytes, 0);
    files_ = std::max(files, 0);
    open_ = steps_ > 0;
}

bool ProgressSpan::Step() {
    if (!IsOpen()) return false;
    // With 3 steps, the third call returns true and closes the span.
    if (++stepsSeen_ < steps_) return false;
    Close();
    return true;
}

void ProgressSpan::Done(std::int64_t bytes, int files) {
    bytesDone_ += std::max<std::int64_t>(bytes, 0);
    filesDone_ += std::max(files, 0);
}

double ProgressSpan::StepsWorth() const {
    if (!IsOpen()) return 0;
    // Each part is capped at 1, so over-reporting cannot push the worth past the span's steps.
    const double bytePart = bytes_ > 0 ? std::min(1.0, static_cast<double>(bytesDone_) / static_cast<double>(bytes_)) : 0;
    const double filePart = files_ > 0 ? std::min(1.0, static_cast<double>(filesDone_) / files_) : 0;
    double part = 0;
    // Example: half the bytes and 1 of 4 files give 0.8 * 0.5 + 0.2 * 0.25 = 0.45, which is 1.8 of
    // a 4-step span.
    if (bytes_ > 0 && files_ > 0) part = kBytesWeight * bytePart + (1 - kBytesWeight) * filePart;
    else if (bytes_ > 0) part = bytePart;
    else part = filePart;
    return part * steps_;
}

int ThemedBarAfter(int start, double steps, int maximum, int step) {
    const double whole = std::floor(steps);
    int value = start;
    for (int i = 0; i < static_cast<int>(whole); ++i) value = StepThemedBar(value, maximum, step);
    // A part step never passes where the next whole one would stop.
    const int next = StepThemedBar(value, maximum, step);
    // Example: start 90, maximum 100, step 5, steps 1.5: the whole step gives 95, next is 100, and
    // 95 + int(2.5) gives 97.
    return value + static_cast<int>((next - value) * (steps - whole));
}

ClassicBarState ClassicBarAfter(ClassicBarState start, double steps) {
    const double whole = std::floor(steps);
    for (int i = 0; i < static_cast<int>(whole); ++i) StepClassicBar(start);
    // The part uses the step's current sign, so after a turn it moves backwards; the clamp keeps
    // it within range.
    const int part = static_cast<int>(start.step * (steps - whole));
    start.value = std::clamp(start.value + part, start.minimum, start.maximum);
    return start;
}

}  // namespace controls
