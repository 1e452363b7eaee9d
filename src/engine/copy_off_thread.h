// A large file's system copy or move runs on a second thread, so that the
// front end keeps answering while the disk works; this thread waits for it,
// lets the front end answer and passes on the bytes done.  Only the system
// call itself runs there: it touches no state of the installation.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/front_end.h"

namespace engine {

// Files from this size on are copied or moved off this thread; smaller ones
// take a few milliseconds, less than starting a thread is worth.
inline constexpr std::int64_t kOffThreadCopyBytes = 4 * 1024 * 1024;

// Passes the bytes of one copy to the front end as they are done: a counted
// copy (an installed file) as work done, any other (a backup, a staged
// replacement) only as a chance to answer.
class CopyReporter {
public:
    CopyReporter(FrontEnd* progress, bool counted) : progress_(progress), counted_(counted) {}
    // `bytes` of this copy are done so far (a second attempt starts again
    // from zero; only bytes beyond the most already told count).
    void Reached(std::int64_t bytes);

private:
    FrontEnd* progress_;
    bool counted_;
    std::int64_t told_ = 0;
};

// CopyFileW (overwriting) and MoveFileExW with MOVEFILE_COPY_ALLOWED, run on
// a second thread; they return when the call has ended, with its result and
// its last error.  When the front end raises while answering, the call is
// asked to stop and waited for, a copy it left unfinished is deleted, and
// the error goes on.  `size` is the source's size (-1 unknown).
bool CopyFileOffThread(const std::wstring& source, const std::wstring& target, std::int64_t size,
                       CopyReporter& reporter);
bool MoveFileOffThread(const std::wstring& source, const std::wstring& target, std::int64_t size,
                       CopyReporter& reporter);

}  // namespace engine
