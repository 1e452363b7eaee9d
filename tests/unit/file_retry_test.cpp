// A failed file step in an administrator's install for a standard user is
// repeated once as the logged-on user, who stays impersonated to the end of
// the item.  The logged-on user's token here is this process's own.
#include <gtest/gtest.h>

#include "engine/create_folder.h"
#include "engine/file_phase_state.h"
#include "engine/file_retry_as_user.h"
#include "fileio_test_support.h"
#include "session/session.h"

namespace {

using engine::files::PhaseState;

// OpenThreadToken succeeds only when the current thread holds its own token. Any failure,
// including having no token, counts as not impersonating.
bool ThreadImpersonates() {
    HANDLE token = nullptr;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return false;
    ::CloseHandle(token);
    return true;
}

// This session looks like an administrator's run for a logged-on user. UserToken is a primary
// duplicate of this process's token and ImpersonateUser is set, so Step has a user to retry as.
// The destructor closes that duplicate.
struct ImpersonatingRun : session::Session {
    ImpersonatingRun() {
        HANDLE own = nullptr;
        ::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &own);
        ::DuplicateTokenEx(own, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &UserToken);
        ::CloseHandle(own);
        ImpersonateUser = true;
    }
    ~ImpersonatingRun() { ::CloseHandle(UserToken); }
};

TEST(FileRetryAsLoggedOnUser, AFailedStepIsRepeatedAsTheUserUntilTheItemEnds) {
    ImpersonatingRun s;
    PhaseState st{s};
    definition::FileItem item;
    item.ErrorMode = 1;
    int calls = 0;
    bool retriedAsUser = false;
    // The first call throws error 5. The second call records whether the thread is impersonating
    // at that moment.
    engine::files::Step(st, item, [&] {
        if (++calls == 1) throw base::RuntimeError(5, L"Test", L"Access denied");
        retriedAsUser = ThreadImpersonates();
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(retriedAsUser);
    EXPECT_TRUE(s.Impersonating) << "until the end of the item";
    // Impersonation is ended only here, at the item's end, which is why it is still on just
    // before.
    engine::files::EndRetryAtItemEnd(st);
    EXPECT_FALSE(s.Impersonating);
    EXPECT_FALSE(ThreadImpersonates());
}

// Each mode makes two tries. Mode 1 rethrows and counts no failed step. Mode 0 swallows the error
// and counts one. In both modes impersonation is ended before Step returns.
TEST(FileRetryAsLoggedOnUser, AStepThatStillFailsFollowsTheErrorMode) {
    for (const int errorMode : {1, 0}) {
        SCOPED_TRACE(errorMode);
        ImpersonatingRun s;
        PhaseState st{s};
        definition::FileItem item;
        item.ErrorMode = errorMode;
        int calls = 0;
        const auto failing = [&] {
            ++calls;
            throw base::RuntimeError(5, L"Test", L"Access denied");
        };
        if (errorMode > 0) EXPECT_THROW(engine::files::Step(st, item, failing), base::RuntimeError);
        else engine::files::Step(st, item, failing);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(st.failedSteps, errorMode > 0 ? 0 : 1);
        EXPECT_FALSE(s.Impersonating);
        EXPECT_FALSE(ThreadImpersonates());
    }
}

TEST(FileRetryAsLoggedOnUser, AFolderThatCannotBeMadeIsTriedAgainAsTheUser) {
    fileio_test::TempFolder temp;
    const std::wstring file = temp / L"file.txt";
    ::CloseHandle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ImpersonatingRun s;
    definition::FileItem item;
    item.ErrorMode = 1;
    // Below a file no one can make a folder: the second try fails too.
    EXPECT_FALSE(engine::CreateFolder(s, file + L"\\sub", &item, 0, false, false, 0));
    ASSERT_TRUE(s.run.filesDone.createFolderError.has_value());
    EXPECT_FALSE(s.Impersonating);
    EXPECT_FALSE(ThreadImpersonates());
    EXPECT_EQ(s.run.filesDone.createdFolders, 0);

    // The error is cleared so the next check reflects only the second call. Making made and then
    // deep counts two folders.
    s.run.filesDone.createFolderError.reset();
    EXPECT_TRUE(engine::CreateFolder(s, temp / L"made\\deep", &item, 0, false, false, 0));
    EXPECT_FALSE(s.run.filesDone.createFolderError.has_value());
    EXPECT_EQ(s.run.filesDone.createdFolders, 2);
}

// A plain Session does not ask to impersonate, so the failing step runs once and mode 0 counts it
// as one failed step.
TEST(FileRetryAsLoggedOnUser, NotRepeatedWithoutImpersonation) {
    session::Session s;
    PhaseState st{s};
    definition::FileItem item;
    item.ErrorMode = 0;
    int calls = 0;
    engine::files::Step(st, item, [&] {
        ++calls;
        throw base::RuntimeError(5, L"Test", L"Access denied");
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(st.failedSteps, 1);
}

}  // namespace
