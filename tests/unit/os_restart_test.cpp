/*
 * Tests RestartComputer with a RestartSystem subclass that records its calls. On NT it enables the
 * shutdown privilege first and asks for the restart only when that succeeds; on the 95/98/ME
 * family it asks directly. A second test runs only the privilege step of WindowsRestartSystem and
 * reads the process token back to check it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "base/handles.h"
#include "prerequisites/restart.h"

namespace {

// Counts each call and returns the answers given to the constructor, so a case can fix both
// outcomes.
class RecordingRestart : public prerequisites::RestartSystem {
public:
    RecordingRestart(bool privilegeGranted, bool restartAccepted)
        : privilegeGranted_(privilegeGranted), restartAccepted_(restartAccepted) {}
    bool EnableShutdownPrivilege() override {
        ++privilegeRequests;
        return privilegeGranted_;
    }
    bool RequestRestart() override {
        ++restartRequests;
        return restartAccepted_;
    }
    int privilegeRequests = 0;
    int restartRequests = 0;

private:
    bool privilegeGranted_;
    bool restartAccepted_;
};

// Each case gives the platform and both answers, then the expected call counts and result. A
// refused privilege means no restart request, and a refused restart makes the result false.
TEST(RestartComputer, RestartsOnlyWithTheShutdownPrivilegeOnNt) {
    struct Case {
        bool isNt, privilegeGranted, restartAccepted;
        int privilegeRequests, restartRequests;
        bool result;
    };
    const Case cases[] = {
        {true, true, true, 1, 1, true},
        {true, false, true, 1, 0, false},
        {true, true, false, 1, 1, false},
        // The 95/98/ME family has no privileges to enable.
        {false, false, true, 0, 1, true},
    };
    for (const auto& c : cases) {
        prerequisites::OsInfo os;
        os.OsIsNt = c.isNt;
        RecordingRestart system(c.privilegeGranted, c.restartAccepted);
        EXPECT_EQ(prerequisites::RestartComputer(os, system), c.result);
        EXPECT_EQ(system.privilegeRequests, c.privilegeRequests);
        EXPECT_EQ(system.restartRequests, c.restartRequests);
    }
}

// Reads the process token's privilege list and reports whether SeShutdownPrivilege is enabled; any
// failing call gives false.
bool ShutdownPrivilegeEnabled() {
    base::KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    LUID shutdown{};
    if (!::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &shutdown)) return false;
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size))
        return false;
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
        // A LUID is equal only when both halves match.
        if (p.Luid.LowPart == shutdown.LowPart && p.Luid.HighPart == shutdown.HighPart)
            return (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    // The privilege is not in the token at all.
    return false;
}

// Only the privilege half of the real implementation runs here: asking for
// the restart itself would end the test's Wine session.
TEST(RestartComputer, EnablesTheShutdownPrivilegeOfAnAdministrator) {
    prerequisites::WindowsRestartSystem system;
    EXPECT_TRUE(system.EnableShutdownPrivilege());
    EXPECT_TRUE(ShutdownPrivilegeEnabled());
}

}  // namespace
