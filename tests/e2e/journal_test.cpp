// Nothing half done is left behind: a failure at any step of the
// installation, a process killed mid-way and records that must carry any
// path all end with the computer as it was, or removable completely.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "base/handles.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/snapshot.h"

namespace {

using e2e::Package;

// Wine's process numbers repeat from one prefix to the next, and its desktop
// is the Unix home folder that every prefix shares: names carry the time too.
std::wstring Pid() {
    static const std::wstring unique = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount());
    return unique;
}

std::wstring FileName(int n) {
    wchar_t name[32];
    swprintf(name, 32, L"f%05d.dat", n);
    return name;
}

// A package that changes a little of everything: files in nested folders, a
// file of the user's overwritten, shortcuts, values set over old ones and
// new keys, one value deleted, and its Add/Remove Programs entry.
class SafetyPackage {
public:
    SafetyPackage(const std::wstring& name, int files, int values)
        : pkg(name), program(L"Safety " + name + L" " + Pid()), entry(program + L" 1.0"),
          valueKey(L"Software\\KvxSafety" + name + Pid()), target(pkg.path(L"Apps\\" + program)) {
        for (int i = 0; i < files; ++i) pkg.writeFile(L"payload\\" + FileName(i), "content " + std::to_string(i));
        pkg.writeFile(L"payload\\sub\\deep.dat", "deep");
        pkg.writeFile(L"common.cfg", "the package's");
        pkg.writeFile(L"Apps\\Shared\\common.cfg", "the user's own");
        EXPECT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, valueKey, L"Existing", L"before"));
        EXPECT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, valueKey, L"Doomed", L"will be deleted"));
        const std::wstring cu = L"HKEY_CURRENT_USER\\" + valueKey;
        std::wstring registry = L"SETKEYVALUE:" + cu + L"<VALUE>Existing<TO>after\r\n"
                                L"DELETEVALUE:" + cu + L"<VALUE>Doomed\r\n"
                                L"CREATEKEY:" + cu + L"\\Made\\Deeper\r\n";
        for (int i = 0; i < values; ++i)
            registry += L"SETKEYVALUE:" + cu + L"<VALUE>V" + std::to_wstring(i) + L"<TO>" + std::to_wstring(i) + L"\r\n";
        definition = L"<PROGRAMINFO>\r\nNAME:" + program + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                     L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
                     L"\\payload\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\files\r\n"
                     L"OVERWRITE:1\r\n\\common.cfg<TO>" + pkg.path(L"Apps\\Shared\\common.cfg") + L"\r\n</INSTALL>\r\n"
                     L"<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPUSER<NAME>" + program + L"\r\n"
                     L"<PROGRAMFOLDER>\\app.exe<LOCATION>PROGRAMSUSER<NAME>App\r\n</LINKS>\r\n"
                     L"<REGISTRY>\r\n" + registry + L"</REGISTRY>\r\n";
        pkg.writeDefinition(definition, true);
    }
    ~SafetyPackage() { ::SHDeleteKeyW(HKEY_CURRENT_USER, valueKey.c_str()); }

    e2e::Snapshot Take() const {
        const std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry;
        std::wstring temp = e2e::EnvironmentValue(L"TEMP");
        // The user's and everyone's folders an installation writes in (not the
        // whole profile: Wine links some of its folders to the Unix home).
        std::vector<std::wstring> folders = {pkg.path(L"Apps")};
        for (int csidl : {CSIDL_PROGRAMS, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_PROGRAMS,
                          CSIDL_COMMON_APPDATA, CSIDL_PROGRAM_FILES})
            folders.push_back(e2e::ShellFolder(csidl));
        return e2e::TakeSnapshot(folders,
                                 {{HKEY_CURRENT_USER, valueKey, false},
                                  {HKEY_LOCAL_MACHINE, uninstall, false},
                                  {HKEY_LOCAL_MACHINE, uninstall, true},
                                  {HKEY_CURRENT_USER, uninstall, false}},
                                 {temp, e2e::ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Temp"},
                                 {e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY), e2e::ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY)});
    }

    std::wstring Log() const {
        for (const std::wstring& folder : {pkg.folder(), pkg.tempFolder()}) {
            WIN32_FIND_DATAW data;
            HANDLE find = ::FindFirstFileW((folder + L"\\Install Log-*.txt").c_str(), &data);
            if (find == INVALID_HANDLE_VALUE) continue;
            ::FindClose(find);
            return e2e::ReadUtf16File(folder + L"\\" + data.cFileName);
        }
        return {};
    }

    std::wstring Arguments() const { return L"/SILENT /D=\"" + target + L"\""; }

    Package pkg;
    const std::wstring program, entry, valueKey, target;
    std::wstring definition;
};

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i) text += lines[i] + L"\n";
    return text;
}

// A test build of the program fails on purpose after each step of the
// installation and after file items: every time the run ends with the
// unexpected-error code and the computer is exactly as it was.
TEST(Journal, AFailureAtAnyStepLeavesTheComputerAsItWas) {
    SafetyPackage p(L"faults", 3, 3);
    const std::wstring faulty = p.pkg.path(L"SetupFaults.exe");
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\SetupFaults.exe").c_str(), faulty.c_str(), FALSE));
    const e2e::Snapshot before = p.Take();
    std::vector<std::wstring> faults;
    for (int step = 1; step <= 34; ++step) faults.push_back(L"phase:" + std::to_wstring(step));
    for (int item : {1, 2, 3}) faults.push_back(L"file:" + std::to_wstring(item));
    for (const std::wstring& fault : faults) {
        ::SetEnvironmentVariableW(L"KVX_FAULT", fault.c_str());
        const e2e::RunResult r = p.pkg.runProgram(faulty, p.Arguments(), p.pkg.folder());
        EXPECT_EQ(r.exitCode, 28u) << fault;
        EXPECT_TRUE(r.windowsShown.empty()) << fault;
        const std::vector<std::wstring> changed = e2e::Differences(before, p.Take());
        EXPECT_TRUE(changed.empty()) << "after a failure at " << testing::PrintToString(fault) << ":\n"
                                     << testing::PrintToString(Joined(changed));
    }
    ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
    // Without a fault the same build installs (the failures above were the
    // injected ones), and the uninstaller takes it all away.
    ASSERT_EQ(p.pkg.runProgram(faulty, p.Arguments(), p.pkg.folder()).exitCode, 0u);
    EXPECT_TRUE(e2e::PathExists(p.target + L"\\files\\" + FileName(2)));
    ASSERT_EQ(e2e::RunUninstallString(p.pkg, HKEY_LOCAL_MACHINE, p.entry, L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(Joined(e2e::Differences(before, p.Take())), L"");
}

// Setup.exe killed mid-way (as by the task manager or a power cut) leaves its
// journal; the next start of the package takes the interrupted run back,
// says so in its log and installs normally.
TEST(Journal, AKilledInstallationIsRolledBackByTheNextStart) {
    struct Case {
        const wchar_t* phase;
        bool (*reached)(const SafetyPackage&);
    } cases[] = {
        {L"files", [](const SafetyPackage& p) { return e2e::PathExists(p.target + L"\\files\\" + FileName(600)); }},
        {L"registry",
         [](const SafetyPackage& p) {
             return e2e::ReadRegString(HKEY_CURRENT_USER, p.valueKey, L"V300", false).has_value();
         }},
    };
    for (const Case& c : cases) {
        SafetyPackage p(std::wstring(L"kill") + c.phase, 3000, 1000);
        const e2e::Snapshot before = p.Take();

        std::wstring commandLine = L"\"" + p.pkg.path(L"Setup.exe") + L"\" " + p.Arguments();
        std::wstring environment = e2e::EnvironmentWithTemp(p.pkg.tempFolder());
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                                     environment.data(), p.pkg.folder().c_str(), &si, &pi));
        bool killed = false;
        for (int waited = 0; waited < 60000 && !killed; ++waited) {
            if (c.reached(p)) killed = ::TerminateProcess(pi.hProcess, 1) != 0;
            else if (::WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
        }
        ::WaitForSingleObject(pi.hProcess, 10000);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        ASSERT_TRUE(killed) << "the installation ended before its " << testing::PrintToString(c.phase) << " phase was reached";
        WIN32_FIND_DATAW found;
        HANDLE journal = ::FindFirstFileW((p.pkg.tempFolder() + L"\\KVXJournal-*.dat").c_str(), &found);
        EXPECT_NE(journal, INVALID_HANDLE_VALUE) << "the killed run left its journal";
        if (journal != INVALID_HANDLE_VALUE) ::FindClose(journal);

        const e2e::RunResult again = p.pkg.run(p.Arguments());
        EXPECT_EQ(again.exitCode, 0u) << c.phase;
        const std::wstring log = p.Log();
        EXPECT_NE(log.find(L"The interrupted installation was rolled back"), std::wstring::npos) << c.phase;
        EXPECT_TRUE(e2e::PathExists(p.target + L"\\files\\" + FileName(2999))) << c.phase;
        EXPECT_EQ(e2e::ReadFileBytes(p.pkg.path(L"Apps\\Shared\\common.cfg")), "the package's");

        ASSERT_EQ(e2e::RunUninstallString(p.pkg, HKEY_LOCAL_MACHINE, p.entry, L"/AUTO").exitCode, 0u) << c.phase;
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
        EXPECT_EQ(Joined(e2e::Differences(before, p.Take())), L"") << c.phase;
    }
}

// A removal killed at any point, among its undone changes or between its
// record and its entry, is completed by running it again from its entry:
// the computer is then as it was before the installation, with the user's
// overwritten file back, and nothing in between is ever without it.
TEST(Journal, ARemovalKilledAtAnyPointIsCompletedByRunningItAgain) {
    SafetyPackage p(L"cutremoval", 3, 3);
    const e2e::Snapshot before = p.Take();
    const std::wstring entryKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + p.entry;
    const std::wstring userFile = p.pkg.path(L"Apps\\Shared\\common.cfg");
    for (const wchar_t* point : {L"kill:undo:1", L"kill:undo:3", L"kill:undo:5", L"kill:undo:8", L"kill:undo:11",
                                 L"kill:undo:14", L"kill:undo:17", L"kill:undo:20", L"kill:undo:23", L"kill:record"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(point)));
        ASSERT_EQ(p.pkg.run(p.Arguments()).exitCode, 0u);
        // The installed uninstaller becomes the test build that stops there.
        const std::wstring command =
            e2e::ReadRegString(HKEY_LOCAL_MACHINE, entryKey, L"UninstallString", false).value_or(L"");
        ASSERT_GT(command.size(), 2u);
        const std::wstring uninstaller = command.substr(1, command.find(L'"', 1) - 1);
        ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\UninstallerFaults.exe").c_str(), uninstaller.c_str(), FALSE));

        ::SetEnvironmentVariableW(L"KVX_FAULT", point);
        const e2e::RunResult cut = e2e::RunUninstallString(p.pkg, HKEY_LOCAL_MACHINE, p.entry, L"/AUTO");
        ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
        EXPECT_EQ(cut.exitCode, 1u) << "the removal was not stopped there";
        EXPECT_TRUE(e2e::PathExists(userFile)) << "the user's file is missing while the removal is stopped";
        EXPECT_TRUE(e2e::EntryExists(HKEY_LOCAL_MACHINE, p.entry)) << "nothing is left to run the removal again";

        bool found = false;
        EXPECT_EQ(e2e::RunUninstallString(p.pkg, HKEY_LOCAL_MACHINE, p.entry, L"/AUTO", &found).exitCode, 0u);
        EXPECT_TRUE(found);
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
        EXPECT_EQ(e2e::ReadFileBytes(userFile), "the user's own");
        EXPECT_EQ(Joined(e2e::Differences(before, p.Take())), L"");
        if (HasFailure()) return;
    }
}

// The definition is plain ANSI text, the folder's name is not: the records
// fall back to UTF-16 so that they carry the name, and the removal takes
// everything away.
TEST(Journal, AnAnsiDefinitionInstalledIntoAFolderItsCodePageCannotNameIsRemovedCompletely) {
    Package pkg(L"ansi");
    const std::wstring program = L"Ansi Records " + Pid();
    const std::wstring target = pkg.path(L"Programs\\日本語 Tools");
    pkg.writeFile(L"data\\readme.txt", "read me");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + program + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
                        L"\\data\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\data\r\n</INSTALL>\r\n");
    ASSERT_EQ(pkg.run(L"/SILENT /D=\"" + target + L"\"").exitCode, 0u);
    ASSERT_TRUE(e2e::PathExists(target + L"\\data\\readme.txt"));
    const std::wstring records = e2e::ReadUtf16File(target + L"\\KVXun.dat");
    EXPECT_NE(records.find(target + L"\\data\\readme.txt"), std::wstring::npos) << "records in UTF-16";

    const e2e::RunResult removal = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, program + L" 1.0", L"/AUTO");
    EXPECT_EQ(removal.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(target));
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"Programs")));
}

}  // namespace
