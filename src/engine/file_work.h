// What the file phase has to copy, measured before it starts, so that the
// progress bar can follow the bytes and the files rather than the items.
#pragma once

#include <cstdint>

#include "engine/run_state.h"

namespace engine {

struct FileWork {
    std::int64_t bytes = 0;
    int files = 0;
};

// The sources of the install items as the phase will find them: single
// files by their sizes, pattern items by a listing of their folders (the
// same listing and limits the phase uses).  Sources that are missing count
// for nothing.  The front end keeps answering during a long listing.
FileWork MeasureFileWork(RunState& s);

}  // namespace engine
