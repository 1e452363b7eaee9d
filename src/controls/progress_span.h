// A stretch of a stepped progress bar given to work whose size is known
// before it starts (the files to copy): a number of the bar's steps cover
// it, and between them the bar follows the bytes and files done, so that one
// large file moves the bar while it is copied instead of after.
#pragma once

#include <cstdint>

#include "controls/progress_bar.h"

namespace controls {

class ProgressSpan {
public:
    // The next `steps` steps of the bar stand for `bytes` bytes in `files`
    // files.  A span without steps stays closed.
    void Open(int steps, std::int64_t bytes, int files);
    bool IsOpen() const { return open_; }
    void Close() { open_ = false; }
    int Steps() const { return steps_; }
    // One of the span's steps arrived; returns true when it was the last,
    // and the span is closed.
    bool Step();
    void Done(std::int64_t bytes, int files);
    // The steps the work done so far is worth, from 0 to the span's steps:
    // bytes weigh most, files count too (many small files take time of
    // their own).  Never more than the work planned, whatever was reported.
    double StepsWorth() const;

private:
    bool open_ = false;
    int steps_ = 0;
    int stepsSeen_ = 0;
    std::int64_t bytes_ = 0, bytesDone_ = 0;
    int files_ = 0, filesDone_ = 0;
};

// Where a bar that stood at `start` stands after `steps` (whole and part)
// steps: the themed bar stops at its maximum, the classic bar turns back.
int ThemedBarAfter(int start, double steps, int maximum, int step);
ClassicBarState ClassicBarAfter(ClassicBarState start, double steps);

}  // namespace controls
