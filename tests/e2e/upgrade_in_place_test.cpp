// Upgrades into the old version's own folder that leave the user's files
// where they are: the old version's records are edited before its
// uninstaller runs, so that it spares them, and the new version's records
// take them over.  A run that stops while the records are replaced puts
// them back byte for byte.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/handles.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/snapshot.h"
#include "fixture/upgrade_support.h"

namespace {

using e2e::Package;

using e2e::Contains;
using e2e::Unique;
using e2e::WriteText;

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i) text += lines[i] + L"\n";
    return text;
}

// A product in two versions (and a patch of the first), each a package of
// its own, all installing into one folder.  Every package carries app.exe;
// `files` names further files (a relative path each) with their bytes.
class Product {
public:
    explicit Product(const std::wstring& name)
        : name_(L"InPlace " + name + L" " + Unique()), folder_(L"C:\\kvxtests\\inplace-" + name + L"-" + Unique()) {}

    Package& Make(const std::wstring& version, const std::wstring& programInfo, const std::wstring& install,
                  const std::wstring& sections, const std::vector<std::pair<std::wstring, std::string>>& files = {}) {
        packages_.push_back(std::make_unique<Package>(L"ip" + version));
        Package& pkg = *packages_.back();
        pkg.writeFile(L"app.exe", "MZ version " + std::string(version.begin(), version.end()));
        for (const auto& [path, bytes] : files) pkg.writeFile(path, bytes);
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name_ + L"\r\nVERSION:" + version + L"\r\nTYPE:APPWITHUPGRADE\r\n" +
                                programInfo + L"</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n" +
                                install + L"</INSTALL>\r\n" + sections,
                            true);
        return pkg;
    }
    // The second version, upgrading the first.
    Package& Upgrade(const std::wstring& programInfo, const std::wstring& install, const std::wstring& upgradeFiles,
                     const std::vector<std::pair<std::wstring, std::string>>& files = {}) {
        return Make(L"2.0", L"UPGRADETHIS:" + Entry(L"1.0") + L"\r\n" + programInfo, install,
                    L"<UPGRADEFILES>\r\n" + upgradeFiles + L"</UPGRADEFILES>\r\n", files);
    }

    // A patch of the first version: fix.txt, and its own entry and records.
    Package& Patch() {
        packages_.push_back(std::make_unique<Package>(L"ippatch"));
        Package& pkg = *packages_.back();
        pkg.writeFile(L"fix.txt", "fix");
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name_ + L"\r\nVERSION:" + PatchEntry() + L"\r\nTYPE:PATCH\r\n"
                            L"PATCHTHIS:" + Entry(L"1.0") + L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                            L"\\fix.txt<TO><PROGRAMFOLDER>\\fix.txt\r\n</INSTALL>\r\n",
                            true);
        return pkg;
    }

    std::wstring Silent() const { return L"/SILENT /D=\"" + folder_ + L"\""; }
    std::wstring Entry(const std::wstring& version) const { return name_ + L" " + version; }
    std::wstring PatchEntry() const { return name_ + L" Fix"; }
    std::wstring In(const std::wstring& relative) const { return folder_ + L"\\" + relative; }
    bool Installed(const std::wstring& version) const {
        return e2e::EntryExists(HKEY_LOCAL_MACHINE, Entry(version));
    }

    e2e::Snapshot Take() const {
        std::vector<std::wstring> folders = {L"C:\\kvxtests\\inplace-watch"};
        ::CreateDirectoryW(folders[0].c_str(), nullptr);
        folders.push_back(folder_);
        for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) folders.push_back(e2e::ShellFolder(csidl));
        std::vector<e2e::RegistryPlace> keys;
        for (const std::wstring& entry : {Entry(L"1.0"), Entry(L"2.0"), PatchEntry()})
            keys.push_back({HKEY_LOCAL_MACHINE, kUninstallKey + entry, false});
        return e2e::TakeSnapshot(folders, keys);
    }

    // Removes the installed version through its entry, as a user would.
    void Remove(const Package& pkg, const std::wstring& version) const {
        EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, Entry(version), L"/AUTO").exitCode, 0u);
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    }

    const std::wstring& name() const { return name_; }
    const std::wstring& folder() const { return folder_; }

private:
    std::wstring name_, folder_;
    std::vector<std::unique_ptr<Package>> packages_;
};

// Both versions in one folder: the user's notes stay where they are, the
// new version's own copy of them gives way, everything else of the old
// version goes, and the new version's removal leaves the machine as it was
// before the first.
TEST(UpgradeInPlace, BothVersionsInOneFolderKeepTheUsersFileWhereItIs) {
    Product p(L"one");
    const e2e::Snapshot before = p.Take();
    Package& v1 = p.Make(L"1.0", L"",
                         L"\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n\\old.txt<TO><PROGRAMFOLDER>\\Data\\old.txt\r\n"
                         L"\\tool.exe<TO><PROGRAMFOLDER>\\Tools\\tool.exe\r\n",
                         L"", {{L"notes.txt", "blank notes"}, {L"old.txt", "old"}, {L"tool.exe", "MZ tool"}});
    ASSERT_EQ(v1.run(p.Silent()).exitCode, 0u);
    WriteText(p.In(L"Data\\notes.txt"), "the user's own notes");

    const std::wstring notes = p.In(L"Data\\notes.txt");
    Package& v2 = p.Upgrade(L"", L"\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt<NOUPGRADE>\r\n\\new.txt<TO><PROGRAMFOLDER>\\new.txt\r\n",
                            L"<UPGRADEFOLDER>\\Data\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n",
                            {{L"notes.txt", "blank notes 2"}, {L"new.txt", "new"}});
    ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u) << e2e::ReadInstallLog(v2);
    const std::wstring log = e2e::ReadInstallLog(v2);
    for (const std::wstring& line :
         {L" - Removed line (exact match): " + notes, L" - KVXUN Handled Upgrade: " + notes + L"<TO>" + notes,
          std::wstring(L" - All upgrade file items handled via kvxun processing. No upgrade copying will occur."),
          std::wstring(L" - Ignoring this item since <NOUPGRADE> flag found."),
          L" - Adding a folder to created folder list because it was a created folder of the old version: " +
              p.In(L"Data")})
        EXPECT_TRUE(Contains(log, line)) << testing::PrintToString(line) << "\n" << log;
    EXPECT_FALSE(Contains(log, L"Temp Method Upgrade:")) << log;
    EXPECT_EQ(e2e::ReadFileBytes(notes), "the user's own notes");
    EXPECT_EQ(e2e::ReadFileBytes(p.In(L"app.exe")), "MZ version 2.0");
    EXPECT_TRUE(e2e::PathExists(p.In(L"new.txt")));
    EXPECT_FALSE(e2e::PathExists(p.In(L"Data\\old.txt")));
    EXPECT_FALSE(e2e::PathExists(p.In(L"Tools")));
    EXPECT_FALSE(p.Installed(L"1.0"));
    EXPECT_TRUE(p.Installed(L"2.0"));
    EXPECT_TRUE(Contains(e2e::ReadUtf16File(p.In(L"KVXun.dat")), notes + L"\r\n")) << "the new records list the notes";
    for (const wchar_t* left : {L"\\KVXUpgradeTemp", L"\\kvxun-if.dat", L"\\kvxun-cf.dat", L"\\kvxun-aff-1.dat",
                                L"\\kvxun-aff-1.bak"})
        EXPECT_FALSE(e2e::PathExists(v2.tempFolder() + left)) << testing::PrintToString(std::wstring(left));

    p.Remove(v2, L"2.0");
    EXPECT_EQ(Joined(e2e::Differences(before, p.Take())), L"");
}

// The other shapes of an item kept in place, and the settings that change
// the way: a pattern item, a recursive one, a pattern line of the old
// records that gets a KEEP: line, force copy through the temporary area
// (the originals and the folders they leave empty deleted after copying),
// and the old version's overwrite backups left behind, taken or kept.
TEST(UpgradeInPlace, PatternsRecursionKeepLinesForceCopyAndOldBackups) {
    struct Case {
        const wchar_t* name;
        std::wstring v1Install, v1Sections;
        std::vector<std::pair<std::wstring, std::string>> v1Files;
        // The user's own changes after the first version is in.
        std::function<void(const Product&)> use;
        std::wstring v2Info, upgradeFiles;
        std::vector<std::wstring> logged;
        std::function<void(const Product&)> upgraded, removed;
    };
    const auto bytes = [](const Product& p, const wchar_t* file) { return e2e::ReadFileBytes(p.In(file)); };
    const auto exists = [](const Product& p, const wchar_t* file) { return e2e::PathExists(p.In(file)); };
    const std::wstring shared = L"C:\\kvxtests\\inplace-watch\\shared-" + Unique();
    const Case cases[] = {
        {L"pattern", L"\\a.cfg<TO><PROGRAMFOLDER>\\Cfg\\a.cfg\r\n\\b.cfg<TO><PROGRAMFOLDER>\\Cfg\\b.cfg\r\n", L"",
         {{L"a.cfg", "a of 1.0"}, {L"b.cfg", "b of 1.0"}},
         [](const Product& p) { WriteText(p.In(L"Cfg\\a.cfg"), "the user's a"); },
         L"", L"<UPGRADEFOLDER>\\Cfg\\*.cfg<TO><PROGRAMFOLDER>\\Cfg\r\n",
         {L" - Removed line (via upgrade *.something processing): ", L" - KVXUN Handled Upgrade: "},
         [&](const Product& p) {
             EXPECT_EQ(bytes(p, L"Cfg\\a.cfg"), "the user's a");
             EXPECT_EQ(bytes(p, L"Cfg\\b.cfg"), "b of 1.0");
         },
         [&](const Product& p) { EXPECT_FALSE(exists(p, L"Cfg")); }},
        {L"recursive", L"\\demo.prj<TO><PROGRAMFOLDER>\\Projects\\sample\\demo.prj\r\n", L"", {{L"demo.prj", "demo"}},
         [](const Product& p) {
             ::CreateDirectoryW(p.In(L"Projects\\mine").c_str(), nullptr);
             WriteText(p.In(L"Projects\\mine\\work.prj"), "the user's work");
         },
         L"", L"<UPGRADEFOLDER>\\Projects\\*.*<RECURSIVE><TO><PROGRAMFOLDER>\\Projects\r\n",
         {L" - Removed line (via upgrade *.something processing): ", L" - KVXUN Handled Upgrade: "},
         [&](const Product& p) {
             EXPECT_EQ(bytes(p, L"Projects\\sample\\demo.prj"), "demo");
             EXPECT_EQ(bytes(p, L"Projects\\mine\\work.prj"), "the user's work");
         },
         // The new version's removal takes what the old one installed and
         // leaves the user's own.
         [&](const Product& p) {
             EXPECT_FALSE(exists(p, L"Projects\\sample"));
             EXPECT_EQ(bytes(p, L"Projects\\mine\\work.prj"), "the user's work");
         }},
        {L"keep", L"\\readme.txt<TO><PROGRAMFOLDER>\\Logs\\readme.txt\r\n",
         L"<UNINSTALLFILES>\r\n<PROGRAMFOLDER>\\Logs\\*.log\r\n</UNINSTALLFILES>\r\n", {{L"readme.txt", "read me"}},
         [](const Product& p) {
             WriteText(p.In(L"Logs\\today.log"), "today's log");
             WriteText(p.In(L"Logs\\old.log"), "an old log");
         },
         // A log the program writes later is not there yet: its KEEP: line
         // is added by its name.
         L"", L"<UPGRADEFOLDER>\\Logs\\today.log<TO><PROGRAMFOLDER>\\Logs\\today.log\r\n"
              L"<UPGRADEFOLDER>\\Logs\\later.log<TO><PROGRAMFOLDER>\\Logs\\later.log\r\n",
         {L" - Added line (via kvxun *.something processingA): KEEP:", L" - KVXUN Handled Upgrade: ",
          L" - Added line (via kvxun *.something processingB): KEEP:"},
         [&](const Product& p) {
             EXPECT_EQ(bytes(p, L"Logs\\today.log"), "today's log");
             EXPECT_FALSE(exists(p, L"Logs\\old.log")) << "the old version's pattern took the rest";
         },
         [&](const Product& p) { EXPECT_FALSE(exists(p, L"Logs")); }},
        {L"forcecopy", L"\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n", L"", {{L"notes.txt", "blank"}},
         [](const Product& p) {
             WriteText(p.In(L"Data\\notes.txt"), "the user's notes");
             ::CreateDirectoryW(p.In(L"Data\\sub").c_str(), nullptr);
             WriteText(p.In(L"Data\\sub\\more.txt"), "more notes");
         },
         L"UPGRADEFORCECOPY:1\r\n", L"<UPGRADEFOLDER>\\Data\\*.txt<RECURSIVE><TO><PROGRAMFOLDER>\\Data\r\n",
         {L" - Upgrade Force Copy mode set.", L" - Temp Method Upgrade: ", L" - Removing original file: ",
          L" - Removing original folder: ", L" - UpgradeCopy: ", L" - Removing temp file (errors ignored): "},
         [&](const Product& p) {
             EXPECT_EQ(bytes(p, L"Data\\notes.txt"), "the user's notes");
             EXPECT_EQ(bytes(p, L"Data\\sub\\more.txt"), "more notes");
         },
         [&](const Product& p) { EXPECT_FALSE(exists(p, L"Data")); }},
        // The old version overwrote a file elsewhere that it keeps on
        // removal: its backup is left behind in the old folder.
        {L"oldbackups", L"OVERWRITE:1\r\n\\shared.cfg<TO>" + shared + L"\r\n",
         L"<UNINSTALLFILES>\r\nKEEP:" + shared + L"\r\n</UNINSTALLFILES>\r\n", {{L"shared.cfg", "the package's"}},
         [](const Product&) {}, L"", L"<UPGRADEFOLDER>\\notes.txt<TO><PROGRAMFOLDER>\\notes.txt\r\n",
         {L" - Old version affected OverwriteFileBackups folder found left-behind: "},
         [&](const Product& p) { EXPECT_FALSE(exists(p, L"OverwriteFileBackups")); },
         [&](const Product& p) { EXPECT_FALSE(e2e::PathExists(p.folder())); }},
        {L"keepbackups", L"OVERWRITE:1\r\n\\shared.cfg<TO>" + shared + L"2\r\n",
         L"<UNINSTALLFILES>\r\nKEEP:" + shared + L"2\r\n</UNINSTALLFILES>\r\n", {{L"shared.cfg", "the package's"}},
         [](const Product&) {}, L"UPGRADEREMOVEOFB:0\r\n", L"<UPGRADEFOLDER>\\notes.txt<TO><PROGRAMFOLDER>\\notes.txt\r\n",
         {},
         [&](const Product& p) { EXPECT_TRUE(exists(p, L"OverwriteFileBackups\\1\\ovindex.dat")); },
         [&](const Product& p) { EXPECT_TRUE(exists(p, L"OverwriteFileBackups\\1")); }},
    };
    ::CreateDirectoryW(L"C:\\kvxtests", nullptr);
    ::CreateDirectoryW(L"C:\\kvxtests\\inplace-watch", nullptr);
    for (const wchar_t* file : {L"", L"2"}) WriteText(shared + file, "the user's shared file");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        Product p(c.name);
        Package& v1 = p.Make(L"1.0", L"", c.v1Install, c.v1Sections, c.v1Files);
        ASSERT_EQ(v1.run(p.Silent()).exitCode, 0u) << e2e::ReadInstallLog(v1);
        c.use(p);
        Package& v2 = p.Upgrade(c.v2Info, L"", c.upgradeFiles);
        ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u) << e2e::ReadInstallLog(v2);
        const std::wstring log = e2e::ReadInstallLog(v2);
        for (const std::wstring& line : c.logged) EXPECT_TRUE(Contains(log, line)) << testing::PrintToString(line) << "\n" << log;
        EXPECT_FALSE(p.Installed(L"1.0"));
        c.upgraded(p);
        p.Remove(v2, L"2.0");
        EXPECT_FALSE(p.Installed(L"2.0"));
        c.removed(p);
        e2e::RemoveTree(p.folder());
        if (HasFailure()) return;
    }
    for (const wchar_t* file : {L"", L"2"}) ::DeleteFileW((shared + file).c_str());
}

// Setup.exe stopped while it replaces the old records (the program's and
// its patch's): killed, the next start takes the replacement back and the
// records are byte for byte what they were; failing there, or while it
// makes the edited copies, the run sends the user's file through the
// temporary area instead and completes.
TEST(UpgradeInPlace, AStopWhileTheOldRecordsAreReplacedPutsThemBackWhole) {
    const struct {
        const wchar_t *point, *name, *logged;
    } cases[] = {
        {L"kill:upgrade:10", L"killed", nullptr},
        {L"upgrade:10", L"failed", L" - ERROR: Unexpected error in UpgradeOverwriteKVXUNS."},
        {L"upgrade:11", L"unedited", L" - ERROR: Unexpected error in UpgradeTheFilesNoRemove."},
    };
    for (const auto& c : cases) {
        const wchar_t* point = c.point;
        SCOPED_TRACE(testing::PrintToString(std::wstring(point)));
        const bool kill = c.logged == nullptr;
        Product p(c.name);
        const e2e::Snapshot before = p.Take();
        Package& v1 = p.Make(L"1.0", L"", L"\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n", L"",
                             {{L"notes.txt", "blank"}});
        ASSERT_EQ(v1.run(p.Silent()).exitCode, 0u);
        ASSERT_EQ(p.Patch().run(L"/SILENT").exitCode, 0u);
        WriteText(p.In(L"Data\\notes.txt"), "the user's notes");
        const std::wstring records[] = {p.In(L"KVXun.dat"), p.In(L"KVXun1.dat")};
        const std::string originals[] = {e2e::ReadFileBytes(records[0]), e2e::ReadFileBytes(records[1])};
        const DWORD attributes[] = {::GetFileAttributesW(records[0].c_str()), ::GetFileAttributesW(records[1].c_str())};
        ASSERT_FALSE(originals[1].empty()) << "the patch has records of its own";
        const auto digest = [&p](const std::wstring& entry) {
            return e2e::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey + entry, L"KVXSetupRecordDigest", false)
                .value_or(L"(none)");
        };
        const std::wstring digests[] = {digest(p.Entry(L"1.0")), digest(p.PatchEntry())};

        Package& v2 = p.Upgrade(L"", L"", L"<UPGRADEFOLDER>\\Data\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n");
        const std::wstring faulty = v2.path(L"SetupFaults.exe");
        ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\SetupFaults.exe").c_str(), faulty.c_str(), FALSE));
        ::SetEnvironmentVariableW(L"KVX_FAULT", point);
        const e2e::RunResult cut = v2.runProgram(faulty, p.Silent(), v2.folder());
        ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
        if (kill) {
            EXPECT_EQ(cut.exitCode, 1u) << "the run did not end there";
            EXPECT_NE(e2e::ReadFileBytes(records[0]), originals[0]) << "the first record was replaced";
            EXPECT_EQ(e2e::ReadFileBytes(records[1]), originals[1]) << "the second one not yet";
            // The first version's package again, with the temporary folder
            // that holds the interrupted run's journal: it takes that run
            // back, then finds itself installed.
            EXPECT_EQ(v2.runProgram(v1.path(L"Setup.exe"), p.Silent(), v1.folder()).exitCode, 12u);
            for (int n = 0; n < 2; ++n) {
                EXPECT_EQ(e2e::ReadFileBytes(records[n]), originals[n]) << n;
                EXPECT_EQ(::GetFileAttributesW(records[n].c_str()), attributes[n]);
            }
            EXPECT_EQ(digest(p.Entry(L"1.0")), digests[0]);
            EXPECT_EQ(digest(p.PatchEntry()), digests[1]);
            ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u) << e2e::ReadInstallLog(v2);
        } else {
            EXPECT_EQ(cut.exitCode, 0u) << e2e::ReadInstallLog(v2);
            const std::wstring log = e2e::ReadInstallLog(v2);
            EXPECT_TRUE(Contains(log, c.logged)) << log;
            EXPECT_TRUE(Contains(log, L" - UpgradeMove: " + p.In(L"Data\\notes.txt"))) << log;
        }
        EXPECT_EQ(e2e::ReadFileBytes(p.In(L"Data\\notes.txt")), "the user's notes");
        EXPECT_FALSE(e2e::PathExists(p.In(L"fix.txt"))) << "the patch went with its program";
        EXPECT_FALSE(p.Installed(L"1.0"));
        EXPECT_FALSE(e2e::EntryExists(HKEY_LOCAL_MACHINE, p.PatchEntry()));
        p.Remove(v2, L"2.0");
        EXPECT_EQ(Joined(e2e::Differences(before, p.Take())), L"");
        if (HasFailure()) return;
    }
}

// The old uninstaller runs on the edited records and ends, but its clean-up
// hangs holding the uninstaller's mutex past the time-out (60 seconds for a
// small record): the run ends with 10 and its silent report, the old
// version stays installed with its records put back byte for byte (their
// digests too) and the user's file where it was; once the hang ends the
// old version is removable as before.
TEST(UpgradeInPlace, AnOldUninstallerTimingOutAfterItsRecordsWereReplacedLeavesThemWhole) {
    Product p(L"timeout");
    const e2e::Snapshot before = p.Take();
    Package& v1 = p.Make(L"1.0", L"", L"\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n", L"",
                         {{L"notes.txt", "blank"}});
    ASSERT_EQ(v1.run(p.Silent()).exitCode, 0u);
    WriteText(p.In(L"Data\\notes.txt"), "the user's notes");
    const std::wstring record = p.In(L"KVXun.dat");
    const std::string original = e2e::ReadFileBytes(record);
    const DWORD attributes = ::GetFileAttributesW(record.c_str());
    const auto digest = [&p] {
        return e2e::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey + p.Entry(L"1.0"), L"KVXSetupRecordDigest", false)
            .value_or(L"(none)");
    };
    const std::wstring originalDigest = digest();
    ASSERT_NE(originalDigest, L"(none)");

    // The old uninstaller becomes one whose clean-up hangs.
    const std::wstring command =
        e2e::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey + p.Entry(L"1.0"), L"UninstallString", false).value_or(L"");
    ASSERT_GT(command.size(), 2u);
    const std::wstring uninstaller = command.substr(1, command.find(L'"', 1) - 1);
    const std::wstring kept = v1.path(L"real-uninstaller.exe");
    ASSERT_TRUE(::CopyFileW(uninstaller.c_str(), kept.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\hung_uninstaller_probe.exe").c_str(), uninstaller.c_str(), FALSE));

    Package& v2 = p.Upgrade(L"", L"", L"<UPGRADEFOLDER>\\Data\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n");
    const e2e::RunResult r = v2.run(p.Silent(), std::chrono::seconds(240));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 10u);
    const auto report = v2.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->at(0), L"The OLD version of the program WAS FOUND, but could NOT be removed due to an apparrent "
                             L"uninstaller crash.");
    const std::wstring log = e2e::ReadInstallLog(v2);
    for (const std::wstring& line :
         {L" - KVXUN Handled Upgrade: " + p.In(L"Data\\notes.txt"),
          std::wstring(L" - CRITICAL ERROR: The OLD version could NOT be removed - the uninstall process seems to be taking "
                       L"a long time and the uninstaller may have experienced a crash.")})
        EXPECT_TRUE(Contains(log, line)) << testing::PrintToString(line) << "\n" << log;
    // The hung uninstaller was handed the edited record: it no longer
    // listed the user's file.
    const std::string handed = e2e::ReadFileBytes(uninstaller + L".record");
    EXPECT_FALSE(handed.empty());
    EXPECT_NE(handed, original);
    // The old version is as it was: its records byte for byte, their
    // attributes and digest, the user's file, one entry.
    EXPECT_EQ(e2e::ReadFileBytes(record), original);
    EXPECT_EQ(::GetFileAttributesW(record.c_str()), attributes);
    EXPECT_EQ(digest(), originalDigest);
    EXPECT_EQ(e2e::ReadFileBytes(p.In(L"Data\\notes.txt")), "the user's notes");
    EXPECT_EQ(e2e::ReadFileBytes(p.In(L"app.exe")), "MZ version 1.0");
    EXPECT_TRUE(p.Installed(L"1.0"));
    EXPECT_FALSE(p.Installed(L"2.0"));
    for (const wchar_t* left : {L"\\KVXUpgradeTemp", L"\\kvxun-if.dat", L"\\kvxun-cf.dat", L"\\kvxun-aff-1.dat",
                                L"\\kvxun-aff-1.bak"})
        EXPECT_FALSE(e2e::PathExists(v2.tempFolder() + left)) << testing::PrintToString(std::wstring(left));

    // The hang ends; the real uninstaller back, the old version goes as
    // its records say, and nothing is left.
    WriteText(uninstaller + L".release", "");
    for (int i = 0; i < 100 && e2e::PathExists(uninstaller + L".started"); ++i) ::Sleep(100);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    for (const std::wstring& probeFile : {uninstaller + L".release", uninstaller + L".record"}) {
        ::SetFileAttributesW(probeFile.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(probeFile.c_str());
    }
    ASSERT_TRUE(::CopyFileW(kept.c_str(), uninstaller.c_str(), FALSE));
    p.Remove(v1, L"1.0");
    EXPECT_EQ(Joined(e2e::Differences(before, p.Take())), L"");
}

}  // namespace

namespace {

// The patches the old version recorded and the new one names as contained
// are recorded again by the new version; the others are not, and the
// record goes with the new version.
TEST(UpgradeInPlace, ContainedPatchesTheOldVersionRecordedStayRecorded) {
    Product product(L"patches");
    Package& old = product.Make(L"1.0", L"", L"", L"<MISCELLANEOUS>\r\nSETINSTALLEDPATCH:OldFix, Other\r\n</MISCELLANEOUS>\r\n");
    ASSERT_EQ(old.run(product.Silent()).exitCode, 0u);
    const std::wstring record = product.In(L"kvxpatch.dat");
    ASSERT_EQ(e2e::ReadUtf16File(record), L"OldFix/*\\\r\nOther/*\\\r\n");

    Package& upgrade = product.Make(L"2.0", L"UPGRADETHIS:" + product.Entry(L"1.0") + L"\r\n", L"",
                                    L"<MISCELLANEOUS>\r\nSETINSTALLEDPATCHIFEXIST:Missing, OldFix\r\n</MISCELLANEOUS>\r\n");
    ASSERT_EQ(upgrade.run(product.Silent()).exitCode, 0u) << e2e::ReadInstallLog(upgrade);
    EXPECT_EQ(e2e::ReadUtf16File(record), L"OldFix/*\\\r\n");

    product.Remove(upgrade, L"2.0");
    EXPECT_EQ(::GetFileAttributesW(record.c_str()), INVALID_FILE_ATTRIBUTES) << "the record goes with its program";
}

}  // namespace
