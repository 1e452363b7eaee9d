#include "engine/copy_off_thread.h"

#include <atomic>

namespace engine {

void CopyReporter::Reached(std::int64_t bytes) {
    if (progress_ == nullptr) return;
    if (counted_ && bytes > told_) progress_->WorkDone(bytes - told_, 0);
    else progress_->KeepAnswering();
    if (bytes > told_) told_ = bytes;
}

namespace {

struct CopyJob {
    const std::wstring& source;
    const std::wstring& target;
    bool move;
    // Bytes the system's progress routine told; -1 while it has told
    // nothing (Wine never calls it).
    std::atomic<std::int64_t> routineBytes{-1};
    volatile BOOL stop = FALSE;
    BOOL result = FALSE;
    DWORD error = 0;
};

DWORD CALLBACK CopyRoutine(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                           HANDLE, HANDLE, LPVOID data) {
    auto* job = static_cast<CopyJob*>(data);
    job->routineBytes.store(transferred.QuadPart);
    return job->stop ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

DWORD WINAPI RunJob(LPVOID data) {
    auto* job = static_cast<CopyJob*>(data);
    job->result = job->move ? ::MoveFileWithProgressW(job->source.c_str(), job->target.c_str(), CopyRoutine, job,
                                                      MOVEFILE_COPY_ALLOWED)
                            : ::CopyFileExW(job->source.c_str(), job->target.c_str(), CopyRoutine, job,
                                            const_cast<BOOL*>(&job->stop), 0);
    job->error = ::GetLastError();
    return 0;
}

std::int64_t TargetSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Where the copy stands: the routine's count, else the target's growing size.
std::int64_t BytesSoFar(const CopyJob& job, std::int64_t size) {
    std::int64_t bytes = job.routineBytes.load();
    if (bytes < 0) bytes = TargetSize(job.target);
    return size >= 0 && bytes > size ? size : bytes;
}

// How often the waiting thread looks at the copy and lets the front end
// answer: well inside the 100 ms in which a person expects a reaction.
constexpr DWORD kLookEveryMs = 10;

bool RunOffThread(CopyJob& job, std::int64_t size, CopyReporter& reporter) {
    HANDLE thread = ::CreateThread(nullptr, 0, RunJob, &job, 0, nullptr);
    if (thread == nullptr) {
        RunJob(&job);
    } else {
        try {
            while (::WaitForSingleObject(thread, kLookEveryMs) == WAIT_TIMEOUT) reporter.Reached(BytesSoFar(job, size));
        } catch (...) {
            job.stop = TRUE;
            ::WaitForSingleObject(thread, INFINITE);
            ::CloseHandle(thread);
            // A half-written copy would pass for an installed file; a
            // finished one is recorded like any other.
            if (!job.move && !job.result) ::DeleteFileW(job.target.c_str());
            throw;
        }
        ::CloseHandle(thread);
    }
    ::SetLastError(job.error);
    return job.result != FALSE;
}

}  // namespace

bool CopyFileOffThread(const std::wstring& source, const std::wstring& target, std::int64_t size,
                       CopyReporter& reporter) {
    CopyJob job{source, target, false};
    return RunOffThread(job, size, reporter);
}

bool MoveFileOffThread(const std::wstring& source, const std::wstring& target, std::int64_t size,
                       CopyReporter& reporter) {
    CopyJob job{source, target, true};
    return RunOffThread(job, size, reporter);
}

}  // namespace engine
