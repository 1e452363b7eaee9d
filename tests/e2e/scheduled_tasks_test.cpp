// Scheduled tasks as Wine's Task Scheduler shows them: Wine registers a task
// in its folder and can delete it, but keeps neither its triggers nor its
// principal and cannot run it.  So the tests look at what Wine can show
// (the task and its folder, read back through the service) and compare
// the definition the setup submitted, which its log lists, with the item.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/task_creation.h"
#include "engine/task_items.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// A package whose <MISCELLANEOUS> holds the task items.
struct TaskPackage {
    TaskPackage(const std::wstring& name, const std::wstring& items, const std::wstring& links = L"") : pkg(name) {
        program = L"Task Probe " + name + L" " + Pid();
        target = pkg.path(L"Apps\\" + program);
        pkg.writeFile(L"app.exe", "application");
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + program + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                                L"<MISCELLANEOUS>\r\n" + items + L"</MISCELLANEOUS>\r\n"
                                L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n" + links,
                            true);
    }
    std::wstring arguments() const { return L"/SILENT /D=\"" + target + L"\""; }
    std::wstring log() const {
        std::wstring kept = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
        if (!kept.empty()) return kept;
        // A run that was taken back leaves its log beside the package.
        for (const std::wstring& folder : {pkg.folder(), pkg.tempFolder()}) {
            WIN32_FIND_DATAW data;
            HANDLE find = ::FindFirstFileW((folder + L"\\Install Log-*.txt").c_str(), &data);
            if (find == INVALID_HANDLE_VALUE) continue;
            ::FindClose(find);
            return e2e::ReadUtf16File(folder + L"\\" + data.cFileName);
        }
        return {};
    }
    Package pkg;
    std::wstring program, target;
};

std::wstring CreateItem(const std::wstring& folder, const std::wstring& name, const std::wstring& exe) {
    return L"TASKSCHEDULERITEM:CREATE\r\nTaskName:\"" + name + L"\"\r\nTaskFolder:" + folder +
           L"\r\nTaskDesc:Nightly clean-up\r\nActionEXE:" + exe +
           L"\r\nActionEXEArgs:/clean\r\nTriggerType:TASK_TRIGGER_DAILY\r\nTriggerStartTime:2030-01-15T03:00:00\r\n"
           L"TriggerDaysInterval:2\r\nRunElevated:True\r\n/TASKSCHEDULERITEM\r\n";
}

TEST(ScheduledTasks, CreatedTaskIsRegisteredRecordedAndRemovedByTheUninstaller) {
    const std::wstring folder = L"\\KVX Tests " + Pid() + L"\\Nightly";
    TaskPackage p(L"task-create", CreateItem(folder, L"Nightly Probe", L"<PROGRAMFOLDER>\\app.exe") +
                                      L"TASKSCHEDULERITEM:RUN\r\nTaskName:Nightly Probe\r\nTaskFolder:" + folder +
                                      L"\r\n/TASKSCHEDULERITEM\r\n");
    const auto r = p.pkg.run(p.arguments());
    ASSERT_EQ(r.exitCode, 0u) << p.log();
    EXPECT_TRUE(e2e::ScheduledTaskFolderExists(folder));
    EXPECT_TRUE(e2e::ScheduledTaskExists(folder, L"Nightly Probe")) << p.log();

    // The log shows the item as written and the definition as submitted
    // (Wine refuses the trigger and the principal, so the log stops at
    // making the trigger and marks the refusals).
    const std::wstring log = p.log();
    EXPECT_TRUE(Contains(log, L" - Total number of tasks to process: 1")) << log;
    EXPECT_TRUE(Contains(log, L" - Creating Task (Name: Nightly Probe)")) << log;
    const std::wstring submitted[] = {L"RegistrationInfo.Description: Nightly clean-up",
                                      L"Action.Path: " + p.target + L"\\app.exe",
                                      L"Action.Arguments: /clean",
                                      L"Action.WorkingDirectory: " + p.target,
                                      L"Triggers.Create: 2",
                                      L"Principal.RunLevel: 1",
                                      L"GetFolder: " + folder,
                                      L"RegisterTaskDefinition: Nightly Probe"};
    for (const std::wstring& line : submitted)
        EXPECT_TRUE(Contains(log, L"\r\n" + line)) << testing::PrintToString(line);
    // Wine cannot run a task: the run phase says so instead of claiming it.
    EXPECT_TRUE(Contains(log, L" - ERROR: Running Task (Name: Nightly Probe)")) << log;

    const std::wstring record = e2e::ReadUtf16File(p.target + L"\\KVXun.dat");
    EXPECT_TRUE(Contains(record, L"TASKSCHEDULERITEM:UNINSTALLDELETE\r\nNADoWhere:ADMIN\r\nTaskName:Nightly Probe\r\n"
                                 L"TaskFolder:" + folder + L"\r\n/TASKSCHEDULERITEM"))
        << record;

    ASSERT_EQ(e2e::RunUninstallString(p.pkg, HKEY_LOCAL_MACHINE, p.program + L" 1.0", L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::ScheduledTaskExists(folder, L"Nightly Probe"));
    EXPECT_FALSE(e2e::ScheduledTaskFolderExists(folder));
}

TEST(ScheduledTasks, DeleteItemRemovesATaskMadeBeforeAndItsFolder) {
    const std::wstring folder = L"\\KVX Tests " + Pid() + L" Old";
    engine::TaskSpec taskSpec;
    taskSpec.TaskName = L"Old Job";
    taskSpec.TaskFolder = folder;
    taskSpec.ActionExe = L"C:\\windows\\notepad.exe";
    ASSERT_NE(engine::CreateScheduledTask(taskSpec, L"test", engine::LocalNow()).result, 0);
    ASSERT_TRUE(e2e::ScheduledTaskExists(folder, L"Old Job"));
    TaskPackage p(L"task-delete", L"TASKSCHEDULERITEM:DELETE\r\nTaskName:Old Job\r\nTaskFolder:" + folder +
                                      L"\r\n/TASKSCHEDULERITEM\r\n"
                                      L"TASKSCHEDULERITEM:DELETE\r\nTaskName:*.*\r\nTaskFolder:\\Microsoft\\Windows\r\n"
                                      L"/TASKSCHEDULERITEM\r\n");
    ASSERT_EQ(p.pkg.run(p.arguments()).exitCode, 0u) << p.log();
    EXPECT_FALSE(e2e::ScheduledTaskExists(folder, L"Old Job"));
    EXPECT_FALSE(e2e::ScheduledTaskFolderExists(folder));
    const std::wstring log = p.log();
    EXPECT_TRUE(Contains(log, L" - Success Deleting Task (Name: Old Job)")) << log;
    // Windows' own tasks are never the package's to delete.
    EXPECT_TRUE(Contains(log, L" - ERROR: Deleting Task (Name: *.*). The task was either not found or could not be "
                              L"deleted."))
        << log;
}

TEST(ScheduledTasks, AFailedInstallationDeletesTheTaskItCreated) {
    const std::wstring folder = L"\\KVX Tests " + Pid() + L" Rollback";
    TaskPackage p(L"task-rollback", CreateItem(folder, L"Short Lived", L"C:\\windows\\notepad.exe"));
    const std::wstring faulty = p.pkg.path(L"SetupFaults.exe");
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\SetupFaults.exe").c_str(), faulty.c_str(), FALSE));
    // The run fails after the registry phase, well after the task was made.
    ::SetEnvironmentVariableW(L"KVX_FAULT", L"phase:24");
    const auto r = p.pkg.runProgram(faulty, p.arguments(), p.pkg.folder());
    ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
    EXPECT_EQ(r.exitCode, 28u);
    const std::wstring log = p.log();
    EXPECT_TRUE(Contains(log, L" - Creating Task (Name: Short Lived)")) << log;
    EXPECT_TRUE(Contains(log, L" - Rollback: Scheduled task deleted: " + folder + L" Short Lived")) << log;
    EXPECT_FALSE(e2e::ScheduledTaskExists(folder, L"Short Lived"));
    EXPECT_FALSE(e2e::ScheduledTaskFolderExists(folder));
}

// A run killed after it made its task leaves the task in its journal: the
// next start deletes it with the rest of the interrupted run, then installs.
TEST(ScheduledTasks, AKilledInstallationsTaskIsDeletedByTheNextStart) {
    const std::wstring folder = L"\\KVX Tests " + Pid() + L" Killed";
    TaskPackage p(L"task-killed", CreateItem(folder, L"Orphan", L"C:\\windows\\notepad.exe"));
    const std::wstring faulty = p.pkg.path(L"SetupFaults.exe");
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\SetupFaults.exe").c_str(), faulty.c_str(), FALSE));
    ::SetEnvironmentVariableW(L"KVX_FAULT", L"kill:phase:24");
    p.pkg.runProgram(faulty, p.arguments(), p.pkg.folder());
    ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
    ASSERT_TRUE(e2e::ScheduledTaskExists(folder, L"Orphan")) << "the killed run made its task";

    ASSERT_EQ(p.pkg.run(p.arguments()).exitCode, 0u) << p.log();
    const std::wstring log = p.log();
    EXPECT_TRUE(Contains(log, L" - Rollback: Scheduled task deleted: " + folder + L" Orphan")) << log;
    EXPECT_TRUE(Contains(log, L" - The interrupted installation was rolled back")) << log;
}

// A "<NOUAC>" shortcut gets its helper task (in the product's own task
// folder, named after the shortcut) and the intermediary helper is placed.
// Wine refuses the task's principal, so the task does not run elevated and
// the shortcut keeps its own target, as the log says.
TEST(ScheduledTasks, NoUacShortcutGetsItsHelperTaskAndTheIntermediary) {
    TaskPackage p(L"task-nouac", L"INSTALLINTERMEDIARY:1\r\n",
                  L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>PROGRAMSUSER<NAME>Elevated App<NOUAC>\r\n</LINKS>\r\n");
    ASSERT_EQ(p.pkg.run(p.arguments()).exitCode, 0u) << p.log();
    EXPECT_TRUE(e2e::PathExists(p.target + L"\\KVXIntermediary.exe"));
    EXPECT_TRUE(e2e::ScheduledTaskExists(L"\\" + p.program, L"Elevated App")) << p.log();
    const std::wstring log = p.log();
    EXPECT_TRUE(Contains(log, L" - Success extracting KVXIntermediary program to program folder")) << log;
    EXPECT_TRUE(Contains(log, L"Action.Path: " + p.target + L"\\KVXIntermediary.exe")) << log;
    EXPECT_TRUE(Contains(log, L"Action.Arguments: /FTS:\"" + p.target + L"\\app.exe\"")) << log;
    EXPECT_TRUE(Contains(log, L" - BEGIN modifying <NOUAC> links to point to KVXIntermediary.exe (to run created "
                              L"tasks)"))
        << log;
    EXPECT_TRUE(Contains(log, L" - Warning: Because a successful task scheduler task could not be created for Elevated "
                              L"App, the link/shortcut created will be the original one specified"))
        << log;
    ASSERT_EQ(e2e::RunUninstallString(p.pkg, HKEY_LOCAL_MACHINE, p.program + L" 1.0", L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::ScheduledTaskExists(L"\\" + p.program, L"Elevated App"));
    EXPECT_FALSE(e2e::PathExists(p.target + L"\\KVXIntermediary.exe"));
}

// A library in use is registered after the restart by the uninstaller's
// copy, started at the next logon by two tasks (the administrator's and
// SYSTEM's); that helper deletes the tasks when it has done its work.
TEST(ScheduledTasks, LibraryInUseGetsLogonTasksThatItsHelperDeletes) {
    Package pkg(L"task-logon");
    const std::wstring shared = pkg.path(L"shared"), library = shared + L"\\probe.dll";
    ::CreateDirectoryW(shared.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\versioned_probe_v1.dll").c_str(), library.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\versioned_probe_v2.dll").c_str(), pkg.path(L"probe.dll").c_str(),
                            FALSE));
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Logon Probe " + Pid() + L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                        L"\\probe.dll<TO>" + library + L"\r\n</INSTALL>\r\n",
                        true);
    const std::wstring target = pkg.path(L"Logon Probe");
    HANDLE held = ::CreateFileW(library.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto r = pkg.run(L"/SILENT /NORESTART /D=\"" + target + L"\"");
    ::CloseHandle(held);
    const std::wstring log = e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt");
    EXPECT_EQ(r.exitCode, 3010u) << log;
    const std::wstring task = L"KVX Setup Installer Helper for LogonProbe" + Pid();
    EXPECT_TRUE(Contains(log, L" - Attempt creating Task Scheduler tasks for KVXExtraProc to process the registering of "
                              L"sys files after restart"))
        << log;
    EXPECT_TRUE(Contains(log, L" - Task scheduler logon task created for Admin context: " + task + L"-1")) << log;
    EXPECT_TRUE(Contains(log, L" - Task scheduler logon task created for SYSTEM context: " + task + L"-2")) << log;
    EXPECT_TRUE(Contains(log, L"Action.Arguments: /WTS1 /PROCREG:")) << log;
    EXPECT_TRUE(e2e::ScheduledTaskExists(L"\\", task + L"-1"));
    EXPECT_TRUE(e2e::ScheduledTaskExists(L"\\", task + L"-2"));

    // The helper as the logon task would start it (Wine cannot run tasks).
    const std::size_t at = log.find(L" - Created folder: ");
    ASSERT_NE(at, std::wstring::npos);
    const std::wstring folder = log.substr(at + 19, log.find(L"\r\n", at) - at - 19);
    const auto helper = pkg.runProgram(folder + L"\\KVXExtraProc.exe", L"/WTS1 /PROCREG:" + folder, pkg.folder());
    EXPECT_EQ(helper.exitCode, 0u);
    EXPECT_FALSE(e2e::ScheduledTaskExists(L"\\", task + L"-1"));
    EXPECT_FALSE(e2e::ScheduledTaskExists(L"\\", task + L"-2"));
}

// The intermediary helper as a "<NOUAC>" shortcut starts it: a task that
// cannot be started (Wine runs none) leaves it to start the program itself,
// with the shortcut's arguments; as a task's action it starts the program.
TEST(ScheduledTasks, IntermediaryStartsTheProgramWhenItsTaskCannot) {
    Package pkg(L"task-intermediary");
    const std::wstring helper = pkg.path(L"KVXIntermediary.exe"), program = pkg.path(L"wait probe.exe");
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXIntermediary.exe").c_str(), helper.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\wait_probe.exe").c_str(), program.c_str(), FALSE));
    // The program's arguments: the file it writes once started, and the
    // file whose appearance ends it.
    const auto probeArguments = [&pkg](const std::wstring& name) {
        return L"\"" + pkg.path(name + L".started") + L"\" \"" + pkg.path(name + L".release") + L"\"";
    };
    const struct {
        std::wstring name, arguments;
    } cases[] = {
        {L"shortcut", L"/R:No Such Task,\\Nowhere /A:" + program + L" " + probeArguments(L"shortcut")},
        {L"task", L"/FTS:\"" + program + L"\" " + probeArguments(L"task")},
    };
    for (const auto& c : cases) {
        const auto r = pkg.runProgram(helper, c.arguments, pkg.folder());
        EXPECT_EQ(r.exitCode, 0u) << testing::PrintToString(c.arguments);
        const std::wstring started = pkg.path(c.name + L".started");
        bool seen = false;
        for (int i = 0; i < 100 && !(seen = e2e::PathExists(started)); ++i) ::Sleep(100);
        EXPECT_TRUE(seen) << testing::PrintToString(c.arguments);
        pkg.writeFile(c.name + L".release", "");
        for (int i = 0; i < 100 && e2e::PathExists(started); ++i) ::Sleep(100);
    }
}

}  // namespace
