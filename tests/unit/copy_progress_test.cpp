// Progress between the file phase's steps: what the planned work is worth
// on the bar, and what a copy tells the front end while it runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>

#include "base/file_system.h"
#include "controls/progress_span.h"
#include "engine/copy_off_thread.h"
#include "engine/file_copy.h"
#include "session/session.h"

namespace {

// Each row opens an 11-step span, reports work and checks its worth in steps. The rows show bytes
// carry 0.8 of the span and files 0.2 when both are planned: 500 of 1000 bytes is 0.8 × 0.5 × 11 =
// 4.4. With no bytes planned, 2 of 4 files give the whole weight, 5.5; with no files, 250 of 1000
// bytes give 2.75; reports past the plan are capped at 11.
TEST(ProgressSpan, BytesWeighMostFilesCountAndTheLastStepCloses) {
    struct Case {
        std::int64_t bytes;
        int files;
        std::int64_t bytesDone;
        int filesDone;
        double worth;
    };
    const Case cases[] = {
        {1000, 1, 0, 0, 0},        // nothing done yet
        {1000, 1, 500, 0, 4.4},    // half the bytes of the one large file
        {1000, 1, 1000, 1, 11},    // all of it
        {0, 4, 0, 2, 5.5},         // only empty files: the files alone count
        {1000, 0, 250, 0, 2.75},   // only bytes
        {1000, 2, 5000, 9, 11},    // more reported than planned: never past the span
    };
    for (const Case& c : cases) {
        controls::ProgressSpan span;
        span.Open(11, c.bytes, c.files);
        span.Done(c.bytesDone, c.filesDone);
        EXPECT_NEAR(span.StepsWorth(), c.worth, 1e-9) << c.bytes << " " << c.files << " " << c.bytesDone;
    }
    // Step moves one whole step and returns true only on the step that closes the span, and
    // opening with zero steps leaves it closed.
    controls::ProgressSpan span;
    span.Open(3, 10, 1);
    EXPECT_FALSE(span.Step());
    EXPECT_FALSE(span.Step());
    EXPECT_TRUE(span.Step()) << "the third of three steps ends the span";
    EXPECT_FALSE(span.IsOpen());
    span.Open(0, 10, 1);
    EXPECT_FALSE(span.IsOpen()) << "a span without steps";
}

TEST(ProgressSpan, BarsStandWhereWholeAndPartStepsPutThem) {
    // With a bar at 20, a maximum of 100 and steps of 5: 2.5 steps give 32.5, shown as 32; eleven
    // steps reach 75; from 95, 3.5 steps would pass 100 and stop there.
    EXPECT_EQ(controls::ThemedBarAfter(20, 2.5, 100, 5), 32);
    EXPECT_EQ(controls::ThemedBarAfter(20, 11, 100, 5), 75) << "as eleven single steps";
    EXPECT_EQ(controls::ThemedBarAfter(95, 3.5, 100, 5), 100) << "stops at the maximum";
    controls::ClassicBarState start;
    start.value = 90;
    // The classic bar turns at its end: from 90 the steps go to 95, 100 and back to 95, and the
    // half step lands at 92.5, shown as 93, now moving down.
    const controls::ClassicBarState turned = controls::ClassicBarAfter(start, 3.5);
    EXPECT_EQ(turned.value, 93) << "95, 100, back to 95, and half a step further back";
    EXPECT_LT(turned.step, 0);
}

// Records what a copy tells its front end.
struct RecordingProgress : engine::FrontEnd {
    void Advance() override {}
    void ShowStatus(std::wstring_view) override {}
    bool CancelRequested() const override { return false; }
    void Cancelled(const std::wstring&) override {}
    // Sums every report, so one test can check totals across several copies.
    void WorkDone(std::int64_t bytes, int files) override {
        bytesDone += bytes;
        filesDone += files;
        ++calls;
    }
    // The call a copy makes while it runs; once the count, which WorkDone also raises, passes
    // failAfter it throws, as a front end failing mid-copy.
    void KeepAnswering() override {
        ++calls;
        if (failAfter >= 0 && calls > failAfter) throw std::runtime_error("the front end failed");
    }
    std::int64_t bytesDone = 0;
    int filesDone = 0;
    int calls = 0;
    // -1 never throws; 0 throws at the very first call.
    int failAfter = -1;
};

class CopyProgress : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps runs in separate processes apart, and any tree left from an earlier
        // run is removed before the folder is made.
        root = std::wstring(temp) + L"kvx-copyprogress-" + std::to_wstring(::GetCurrentProcessId());
        base::RemoveFolderTree(root);
        ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
        // The session reports to the recording front end, so each copy below is seen.
        s.frontEnd = &progress;
    }
    void TearDown() override { base::RemoveFolderTree(root); }
    // Sparse: made at once whatever its size.
    void MakeFile(const std::wstring& path, std::int64_t size) {
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = size;
        ::SetFilePointerEx(h, end, nullptr, FILE_BEGIN);
        ::SetEndOfFile(h);
        // The three bytes written at the end make the file size + 3 bytes long, which is why
        // callers pass their size minus 3.
        DWORD written = 0;
        ::WriteFile(h, "end", 3, &written, nullptr);
        ::CloseHandle(h);
    }
    session::Session s;
    RecordingProgress progress;
    std::wstring root;
};

TEST_F(CopyProgress, CountedCopiesAndMovesReportTheirBytesOthersOnlyAnswer) {
    // Just over the threshold, so this copy runs off the thread; the small file, 97 plus 3 = 100
    // bytes, is copied on it.
    const std::int64_t large = engine::kOffThreadCopyBytes + 1000;
    MakeFile(root + L"\\large", large - 3);
    MakeFile(root + L"\\small", 97);
    const auto counted = engine::CopyCounting::Counted;
    ASSERT_TRUE(engine::BestFileCopy(s, root + L"\\large", root + L"\\large.out", true, false, -1, 0, -1, counted));
    EXPECT_EQ(progress.bytesDone, large) << "a copy off the thread";
    EXPECT_EQ(engine::FileSize(root + L"\\large.out"), large);
    ASSERT_TRUE(engine::BestFileCopy(s, root + L"\\small", root + L"\\small.out", true, false, -1, 0, -1, counted));
    EXPECT_EQ(progress.bytesDone, large + 100) << "a copy on the thread";
    // A 1 in the sixth argument makes this a move: its bytes count again and the source is gone.
    ASSERT_TRUE(engine::BestFileCopy(s, root + L"\\large.out", root + L"\\moved", true, false, -1, 1, -1, counted));
    EXPECT_EQ(progress.bytesDone, 2 * large + 100) << "a move";
    EXPECT_FALSE(base::FileExistsPlain(root + L"\\large.out"));

    const int callsBefore = progress.calls;
    // This call passes false in the fourth argument and leaves out the counting argument.
    ASSERT_TRUE(engine::BestFileCopy(s, root + L"\\moved", root + L"\\backup", false, false, -1, 0));
    EXPECT_EQ(progress.bytesDone, 2 * large + 100) << "a backup is not installed work";
    EXPECT_GT(progress.calls, callsBefore) << "but the front end answers during it";
    EXPECT_EQ(progress.filesDone, 0) << "files are counted by the file phase, not by the copy";
}

TEST_F(CopyProgress, FrontEndFailingDuringALargeCopyLeavesNoPartOfIt) {
    // Large enough that the copy is still running at the first look.
    const std::int64_t size = 256LL * 1024 * 1024;
    MakeFile(root + L"\\large", size - 3);
    // The first call throws while the copy is still in flight.
    progress.failAfter = 0;
    EXPECT_THROW(engine::BestFileCopy(s, root + L"\\large", root + L"\\large.out", true, false, -1, 0),
                 std::runtime_error);
    const std::int64_t left = engine::FileSize(root + L"\\large.out");
    // FileSize gives -1 for a missing file, so the target is either absent or whole.
    EXPECT_TRUE(left == -1 || left == size) << "no half-written target: " << left;
}

}  // namespace
