// Helper tasks for "<NOUAC>" shortcuts: one task per distinct launch, unique
// task names, the definition each task is created from, and the shortcuts
// pointed at the intermediary helper only when their task was created.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/no_uac_shortcuts.h"
#include "session/session.h"

namespace {

// Builds a shortcut; it is marked for a helper task unless noUac is false.
definition::ShortcutItem Link(const std::wstring& name, const std::wstring& target, const std::wstring& location,
                              bool noUac = true) {
    definition::ShortcutItem link;
    link.Name = name;
    link.Target = target;
    link.Location = location;
    link.NoUac = noUac;
    return link;
}

// A session that meets both conditions for helper tasks: OS major version 6 and administrator.
// Links 0 and 1 share one launch at two locations. Link 2 differs in target and arguments. Link 3
// is not marked, so it gets no task.
struct NoUacSession : session::Session {
    NoUacSession() {
        os.OsMajor = 6;
        IsAdmin = true;
        ProgramName = L"Prog";
        InstallFolder = L"C:\\P";
        items.Links = {Link(L"App", L"C:\\P\\app.exe", L"DESKTOPUSER"), Link(L"App", L"C:\\P\\app.exe", L"PROGRAMSUSER"),
                       Link(L"App", L"C:\\P\\other.exe", L"DESKTOPUSER"),
                       Link(L"Plain", L"C:\\P\\plain.exe", L"DESKTOPUSER", false)};
        items.Links[2].Arguments = L"-x";
    }
};

// Links with the same launch share a task, whose links field holds their indices in definition
// order. The repeated name "App" gets " - 2" on the second task.
TEST(NoUacShortcuts, OneTaskPerDistinctLaunchWithUniqueNames) {
    NoUacSession s;
    const std::vector<engine::NoUacTask> tasks = engine::NoUacTasks(s);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].name, L"App");
    EXPECT_EQ(tasks[0].links, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(tasks[1].name, L"App - 2");
    EXPECT_EQ(tasks[1].links, std::vector<std::size_t>{2});
    // Queuing adds one "CREATE" helper task per task to the run, and leaves TaskItems untouched.
    // The definition is "Key:Value" lines ended by "\r\n": the folder comes from ProgramName, and
    // the action runs the intermediary from InstallFolder with "/FTS:" followed by the quoted
    // target and then the arguments.
    ASSERT_TRUE(engine::QueueNoUacTasks(s));
    EXPECT_TRUE(s.TaskItems.empty()) << "the definition's task items stay as written";
    ASSERT_EQ(s.run.helperTasks.size(), 2u);
    EXPECT_EQ(s.run.helperTasks[1].Name, L"CREATE");
    EXPECT_EQ(s.run.helperTasks[1].Definition,
              L"TaskName:App - 2\r\n"
              L"TaskDesc:Helper task used to start App.  It is only run on demand and is required for proper "
              L"operation - do not delete.\r\n"
              L"TaskFolder:\\Prog\r\nTaskAuthor:Prog Setup\r\nActionEXE:C:\\P\\KVXIntermediary.exe\r\n"
              L"ActionEXEArgs:/FTS:\"C:\\P\\other.exe\" -x\r\nActionEXEWorkingDirectory:C:\\P\r\n"
              L"ExecutionTimeLimit:PT0S\r\nMultipleInstances:0\r\nLogonType:TASK_LOGON_INTERACTIVE_TOKEN\r\n"
              L"Hidden:True\r\nRunElevated:True\r\nNoBatteryStart:False\r\n");
}

// Each iteration breaks one condition: non-admin on version 6, then admin on version 5. Either
// alone yields false and queues nothing.
TEST(NoUacShortcuts, NoTasksWithoutAdministratorOrBeforeVista) {
    for (const bool admin : {false, true}) {
        NoUacSession s;
        s.IsAdmin = admin;
        s.os.OsMajor = admin ? 5 : 6;
        EXPECT_FALSE(engine::QueueNoUacTasks(s));
        EXPECT_TRUE(s.run.helperTasks.empty());
    }
}

// The test puts an empty file at the intermediary's path in a per-process temporary folder, then
// removes both before asserting. The callback reports a task as ready only for "App", so only
// links 0 and 1 are redirected.
TEST(NoUacShortcuts, OnlyShortcutsWhoseTaskIsReadyPointAtTheIntermediary) {
    NoUacSession s;
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    s.InstallFolder = std::wstring(temp) + L"kvx-nouac-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(s.InstallFolder.c_str(), nullptr);
    const std::wstring helper = s.InstallFolder + L"\\KVXIntermediary.exe";
    ::CloseHandle(::CreateFileW(helper.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::vector<std::wstring> asked;
    engine::RedirectNoUacShortcuts(s, [&asked](const std::wstring& folder, const std::wstring& name) {
        asked.push_back(folder + L"|" + name);
        return name == L"App";
    });
    ::DeleteFileW(helper.c_str());
    ::RemoveDirectoryW(s.InstallFolder.c_str());
    // The callback is asked once per task, in task order, with the task folder and the task name.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"\\Prog|App", L"\\Prog|App - 2"}));
    // A redirected link targets the intermediary with "/R:" task name and folder and "/A:" the
    // original target, and keeps the original target as its icon.
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(s.items.Links[i].Target, helper);
        EXPECT_EQ(s.items.Links[i].Arguments, L"/R:App,\\Prog /A:C:\\P\\app.exe");
        EXPECT_EQ(s.items.Links[i].IconFile, L"C:\\P\\app.exe");
    }
    // Link 2's task was not ready, so its target and arguments are unchanged. Link 3 was never
    // marked.
    EXPECT_EQ(s.items.Links[2].Target, L"C:\\P\\other.exe");
    EXPECT_EQ(s.items.Links[2].Arguments, L"-x");
    EXPECT_EQ(s.items.Links[3].Target, L"C:\\P\\plain.exe");
}

}  // namespace
