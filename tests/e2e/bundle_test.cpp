// One-file packages: the sample made into one program by "package-tool
// bundle" and installed from it, silently and through its wizard; bundles
// that were cut short or damaged; and what the bootstrapper passes on to
// Setup.exe and back (a probe stands in for Setup.exe there).
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/package_tool.h"

namespace {

using e2e::Package;

constexpr wchar_t kArpKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hello Sample 1.0";
constexpr wchar_t kBundleName[] = L"HelloSample-1.0-Setup.exe";

std::wstring TestProgramDir() {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    return folder.substr(0, folder.rfind(L'\\'));
}

DWORD PackageTool(const Package& pkg, const std::wstring& arguments) {
    return e2e::RunPackageTool(pkg, arguments).exitCode;
}

// Everything under a folder, as relative paths.
void ListTree(const std::wstring& folder, const std::wstring& prefix, std::set<std::wstring>& out) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        out.insert(prefix + name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListTree(folder + L"\\" + name, prefix + name + L"\\", out);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

std::set<std::wstring> Tree(const std::wstring& folder) {
    std::set<std::wstring> names;
    ListTree(folder, L"", names);
    return names;
}

// The log a successful run keeps in the installation folder; the one it
// wrote beside the unpacked package in the temporary folder is gone.
std::wstring ReadKeptLog(const std::wstring& installFolder) {
    const std::wstring path = installFolder + L"\\KVXLastInstallLog.txt";
    std::wstring text = e2e::ReadUtf16File(path);
    if (text.empty()) {
        const std::string bytes = e2e::ReadFileBytes(path);
        text.assign(bytes.begin(), bytes.end());
    }
    return text;
}

// The unpacked folders ("KVXBS-...") and the hand-off file left in the temporary folder.
std::vector<std::wstring> BootstrapperLeftovers(const Package& pkg) {
    std::vector<std::wstring> left;
    for (const std::wstring& name : Tree(pkg.tempFolder()))
        if (name.rfind(L"KVXBS", 0) == 0) left.push_back(name);
    return left;
}

// A visible top-level window with this title, of any program.
HWND WaitForTopWindow(const std::wstring& title, int seconds) {
    for (int i = 0; i < seconds * 10; ++i, ::Sleep(100)) {
        HWND window = ::FindWindowW(nullptr, title.c_str());
        if (window && ::IsWindowVisible(window)) return window;
    }
    return nullptr;
}

struct TextSearch {
    std::wstring expected;
    bool found = false;
};

BOOL CALLBACK FindText(HWND child, LPARAM data) {
    auto* search = reinterpret_cast<TextSearch*>(data);
    if (e2e::WindowText(child).find(search->expected) != std::wstring::npos) search->found = true;
    return TRUE;
}

// HelloApp shows its folder in a message box: it must come, started as the
// run ends, from the installed folder; the test then closes it.
void ExpectHelloAppStartedFrom(const std::wstring& folder) {
    HWND hello = WaitForTopWindow(L"HelloApp", 30);
    ASSERT_NE(hello, nullptr) << "HelloApp was started at the end";
    TextSearch search{folder + L"\\HelloApp.exe"};
    ::EnumChildWindows(hello, FindText, reinterpret_cast<LPARAM>(&search));
    EXPECT_TRUE(search.found) << "HelloApp runs from " << testing::PrintToString(folder);
    e2e::CloseWindow(hello);
    for (int i = 0; i < 50 && ::IsWindow(hello); ++i) ::Sleep(100);
}

void UninstallAndExpectGone(const Package& pkg, const std::wstring& folder) {
    bool found = false;
    const auto r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Hello Sample 1.0", L"/AUTO", &found);
    ASSERT_TRUE(found);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    for (int i = 0; i < 300 && e2e::PathExists(folder); ++i) ::Sleep(100);
    EXPECT_FALSE(e2e::PathExists(folder)) << "the program folder is gone";
    EXPECT_FALSE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"UninstallString", false).has_value());
    const std::wstring settings = e2e::EnvironmentValue(L"APPDATA") + L"\\Hello Sample";
    ::DeleteFileW((settings + L"\\settings.ini").c_str());
    ::RemoveDirectoryW(settings.c_str());
}

TEST(Bundle, SampleInstallsSilentlyFromOneFileAndItsProgramStartsThroughTheHandOff) {
    Package pkg(L"bundle-silent");
    // A file over the 30 MB threshold, to be moved into place rather than copied.
    pkg.writeFile(L"package\\files\\docs\\large.md", std::string(31 * 1024 * 1024, 'x'));
    const std::wstring bundle = e2e::BuildSampleBundle(pkg);
    ASSERT_TRUE(e2e::PathExists(bundle));
    // The bundle alone is the download: the package folder goes.
    e2e::RemoveTree(pkg.path(L"package"));
    const std::wstring target = pkg.folder() + L"\\silent\\Hello Sample";

    const auto r = pkg.runProgram(bundle, L"/SILENT /D=\"" + target + L"\"", pkg.folder(), std::chrono::seconds(120));
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.windowsShown.empty()) << testing::PrintToString(r.windowsShown);
    for (const wchar_t* file : {L"HelloApp.exe", L"readme.txt", L"docs\\guide.txt", L"docs\\large.md", L"KVXun.dat"})
        EXPECT_TRUE(e2e::PathExists(target + L"\\" + file)) << testing::PrintToString(std::wstring(file));
    const std::wstring log = ReadKeptLog(target);
    EXPECT_NE(log.find(L"Running via EXE distribution"), std::wstring::npos);
    EXPECT_NE(log.find(L"Using the main setup bootstrapper"), std::wstring::npos);
    EXPECT_NE(log.find(L" - File installation mode: Attempt move for larger files, otherwise copy"), std::wstring::npos);
    EXPECT_NE(log.find(L" - File is > 30MB; Move performed instead and it succeeded."), std::wstring::npos);
    ExpectHelloAppStartedFrom(target);
    EXPECT_TRUE(BootstrapperLeftovers(pkg).empty()) << testing::PrintToString(BootstrapperLeftovers(pkg));
    UninstallAndExpectGone(pkg, target);
}

// Ends the unpacked Setup.exe when a wizard test stops half-way: it is the
// bootstrapper's child, which the runner does not end.
struct SetupEnder {
    explicit SetupEnder(HWND window) { ::GetWindowThreadProcessId(window, &processId); }
    ~SetupEnder() {
        if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId)) {
            if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) ::TerminateProcess(process, 999);
            ::CloseHandle(process);
        }
    }
    DWORD processId = 0;
};

// Takes the sample's wizard from its first screen to the finish screen
// with the choices it offers; ok is then the finish screen's OK button.
void WizardToFinishScreen(HWND wizard, const std::wstring& target, HWND& ok) {
    ok = nullptr;
    ASSERT_NE(e2e::FindChildByCaption(wizard, target), nullptr);
    ASSERT_NE(e2e::WaitForChild(wizard, L"Place shortcut on Desktop"), nullptr);
    e2e::Settle();
    e2e::Click(e2e::WaitForChild(wizard, L"Next"));
    HWND agree = e2e::WaitForChild(wizard, L"I have read this, understand it, and agree to it");
    ASSERT_NE(agree, nullptr);
    e2e::Settle();
    e2e::Click(agree);
    e2e::Settle();
    e2e::Click(e2e::WaitForChild(wizard, L"Next"));
    // The sample's document type, offered ticked.
    ASSERT_NE(e2e::WaitForChild(wizard, L".hlo"), nullptr);
    e2e::Settle();
    e2e::Click(e2e::WaitForChild(wizard, L"Next"));
    ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr);
    e2e::Settle();
}

TEST(Bundle, SampleInstallsThroughItsWizardFromOneFile) {
    Package pkg(L"bundle-wizard");
    const std::wstring bundle = e2e::BuildSampleBundle(pkg);
    e2e::RemoveTree(pkg.path(L"package"));
    e2e::RunningSetup run(bundle, L"", pkg.folder(), pkg.tempFolder());
    HWND wizard = WaitForTopWindow(L"Hello Sample Install", 40);
    ASSERT_NE(wizard, nullptr);
    e2e::Settle();
    const std::wstring target = e2e::EnvironmentValue(L"ProgramFiles") + L"\\Hello Sample 1.0";
    const SetupEnder ender(wizard);
    HWND ok = nullptr;
    WizardToFinishScreen(wizard, target, ok);
    ASSERT_NE(ok, nullptr);
    e2e::Screenshot(L"bundle-wizard-finish");
    // The program is opened (its box stays ticked), the readme is not.
    e2e::SetCheck(e2e::WaitForChild(wizard, L"Open the README file when you click OK"), false);
    e2e::Settle();
    e2e::Click(ok);
    EXPECT_EQ(run.waitForExit(std::chrono::seconds(60)), 0u);
    const std::wstring log = ReadKeptLog(target);
    EXPECT_NE(log.find(L"Running via EXE distribution"), std::wstring::npos);
    EXPECT_NE(log.find(L" - File installation mode: Attempt move for larger files, otherwise copy"), std::wstring::npos);
    EXPECT_TRUE(e2e::PathExists(target + L"\\HelloApp.exe"));
    ExpectHelloAppStartedFrom(target);
    EXPECT_TRUE(BootstrapperLeftovers(pkg).empty()) << testing::PrintToString(BootstrapperLeftovers(pkg));
    UninstallAndExpectGone(pkg, target);
}

// What a one-file install leaves in the temporary folder: nothing, in every
// mode, while the programs it opened at the end are still open (the
// installed program, handed back to the bootstrapper, and in the wizard the
// readme in Notepad, started by Setup.exe from the unpacked folder).  Its
// log is kept in the installation folder and nowhere else.
struct TempMode {
    const char* name;
    const wchar_t* switches;  // null: the wizard, its OK pressed with both boxes ticked
};

void PrintTo(const TempMode& mode, std::ostream* out) { *out << mode.name; }

class BundleTemp : public testing::TestWithParam<TempMode> {};

TEST_P(BundleTemp, InstallLeavesNothingInTheTemporaryFolder) {
    const TempMode& mode = GetParam();
    Package pkg(L"bundle-temp");
    const std::wstring bundle = e2e::BuildSampleBundle(pkg);
    e2e::RemoveTree(pkg.path(L"package"));
    const std::set<std::wstring> before = Tree(pkg.tempFolder());
    std::wstring target;
    if (mode.switches) {
        target = pkg.folder() + L"\\installed\\Hello Sample";
        const auto r = pkg.runProgram(bundle, std::wstring(mode.switches) + L" /D=\"" + target + L"\"", pkg.folder(),
                                      std::chrono::seconds(120));
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0u);
    } else {
        target = e2e::EnvironmentValue(L"ProgramFiles") + L"\\Hello Sample 1.0";
        e2e::RunningSetup run(bundle, L"", pkg.folder(), pkg.tempFolder());
        HWND wizard = WaitForTopWindow(L"Hello Sample Install", 40);
        ASSERT_NE(wizard, nullptr);
        e2e::Settle();
        const SetupEnder ender(wizard);
        HWND ok = nullptr;
        WizardToFinishScreen(wizard, target, ok);
        ASSERT_NE(ok, nullptr);
        HWND readme = e2e::WaitForChild(wizard, L"Open the README file when you click OK");
        ASSERT_NE(readme, nullptr);
        ASSERT_EQ(::SendMessageW(readme, BM_GETCHECK, 0, 0), BST_CHECKED);
        e2e::Click(ok);
        EXPECT_EQ(run.waitForExit(std::chrono::seconds(60)), 0u);
        // Notepad was started before Setup.exe ended and is still open here.
        EXPECT_EQ(Tree(pkg.tempFolder()), before) << "while the readme is open";
        EXPECT_TRUE(e2e::NotepadShowedAndClosed(L"readme.txt"));
    }
    ExpectHelloAppStartedFrom(target);
    EXPECT_EQ(Tree(pkg.tempFolder()), before);
    EXPECT_NE(ReadKeptLog(target).find(L"Using the main setup bootstrapper"), std::wstring::npos);
    UninstallAndExpectGone(pkg, target);
}

INSTANTIATE_TEST_SUITE_P(Modes, BundleTemp,
                         testing::Values(TempMode{"Wizard", nullptr}, TempMode{"Passive", L"/PASSIVE"},
                                         TempMode{"Silent", L"/SILENT"}),
                         [](const testing::TestParamInfo<TempMode>& mode) { return std::string(mode.param.name); });

// A package whose "Setup.exe" is the probe: built once per test.
std::wstring BuildProbeBundle(const Package& pkg) {
    const std::wstring package = pkg.path(L"probe");
    pkg.writeFile(L"probe\\KVXset.dat", "<PROGRAMINFO>\r\nNAME:Probe\r\nVERSION:2.5\r\n</PROGRAMINFO>\r\n");
    pkg.writeFile(L"probe\\data\\payload.bin", std::string(200000, 'p'));
    EXPECT_TRUE(::CopyFileW((TestProgramDir() + L"\\bootstrap_probe.exe").c_str(), (package + L"\\Setup.exe").c_str(),
                            FALSE));
    EXPECT_EQ(PackageTool(pkg, L"bundle \"" + package + L"\" --force"), 0u);
    return pkg.path(L"Probe-2.5-Setup.exe");
}

TEST(Bundle, SetupExitCodesAndSwitchesPassThroughAndTheHandedBackProgramStarts) {
    Package pkg(L"bundle-codes");
    const std::wstring bundle = BuildProbeBundle(pkg);
    for (const DWORD code : {0u, 3u, 22u, 3010u}) {
        const std::wstring switches = L"/SILENT /NORESTART /D=\"C:\\Some Folder\" /EXIT=" + std::to_wstring(code);
        const auto r = pkg.runProgram(bundle, switches, pkg.folder());
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, code);
        const std::string args = e2e::ReadFileBytes(pkg.tempFolder() + L"\\probe-args.txt");
        EXPECT_NE(args.find("\\Setup.exe\" /BS /SILENT /NORESTART /D=\"C:\\Some Folder\" /EXIT="), std::string::npos)
            << args;
        EXPECT_NE(args.find("\\KVXBS-"), std::string::npos) << "run from its private folder: " << args;
        EXPECT_TRUE(BootstrapperLeftovers(pkg).empty()) << testing::PrintToString(BootstrapperLeftovers(pkg));
    }
    // The program handed back is started once Setup.exe has ended; the hand-off file is used up.
    const std::wstring marker = pkg.path(L"handed-back.txt");
    const auto r = pkg.runProgram(bundle,
                                  L"/SILENT /HANDOFF=\"" + TestProgramDir() + L"\\bootstrap_probe.exe\" /MARK=" + marker,
                                  pkg.folder());
    EXPECT_EQ(r.exitCode, 0u);
    for (int i = 0; i < 100 && !e2e::PathExists(marker); ++i) ::Sleep(100);
    EXPECT_TRUE(e2e::PathExists(marker));
    EXPECT_FALSE(e2e::PathExists(pkg.tempFolder() + L"\\KVXBSreturn.dat"));
    EXPECT_TRUE(BootstrapperLeftovers(pkg).empty());
}

// Sets a file's last-write time that many hours back.
void AgeFile(const std::wstring& path, int hours) {
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << testing::PrintToString(path);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart -= static_cast<ULONGLONG>(hours) * 3600 * 10'000'000;
    const FILETIME then{t.LowPart, t.HighPart};
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &then));
    ::CloseHandle(file);
}

// A bootstrapper killed while its Setup.exe runs leaves its folder; a later
// run removes it once it is an hour old and nobody holds its lock, and
// leaves alone a fresh one (its Setup.exe may still be at work), one whose
// lock is held, and one without a lock.
TEST(Bundle, FolderOfAKilledRunIsRemovedByALaterRun) {
    Package pkg(L"bundle-killed");
    const std::wstring bundle = BuildProbeBundle(pkg);
    const auto killed = pkg.runProgram(bundle, L"/SILENT /WAIT=3000", pkg.folder(), std::chrono::milliseconds(1500));
    ASSERT_TRUE(killed.timedOut) << "the bootstrapper was ended while its Setup.exe ran";
    const auto topLevel = [&pkg] {
        std::vector<std::wstring> names;
        for (const std::wstring& name : BootstrapperLeftovers(pkg))
            if (name.find(L'\\') == std::wstring::npos) names.push_back(name);
        return names;
    };
    const std::vector<std::wstring> left = topLevel();
    ASSERT_EQ(left.size(), 2u) << testing::PrintToString(left);
    const std::wstring lock = pkg.tempFolder() + L"\\" + left[1];
    const std::wstring folder = pkg.tempFolder() + L"\\" + left[0];
    ASSERT_EQ(lock, folder + L".lock");

    EXPECT_EQ(pkg.runProgram(bundle, L"/SILENT", pkg.folder()).exitCode, 0u);
    EXPECT_EQ(topLevel(), left) << "an hour has not passed: the folder may still be in use";
    ::Sleep(2000);  // the killed run's Setup.exe has ended

    const std::wstring held = pkg.tempFolder() + L"\\KVXBS-0000BEEF";
    const std::wstring unlocked = pkg.tempFolder() + L"\\KVXBS-0000CAFE";
    pkg.writeFile(L"~temp\\KVXBS-0000BEEF\\Setup.exe", "MZ");
    pkg.writeFile(L"~temp\\KVXBS-0000BEEF.lock", "");
    pkg.writeFile(L"~temp\\KVXBS-0000CAFE\\Setup.exe", "MZ");
    for (const std::wstring& path : {lock, held + L".lock"}) AgeFile(path, 2);
    HANDLE holding = ::CreateFileW((held + L".lock").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holding, INVALID_HANDLE_VALUE);

    EXPECT_EQ(pkg.runProgram(bundle, L"/SILENT", pkg.folder()).exitCode, 0u);
    ::CloseHandle(holding);
    EXPECT_FALSE(e2e::PathExists(folder));
    EXPECT_FALSE(e2e::PathExists(lock));
    EXPECT_TRUE(e2e::PathExists(held + L"\\Setup.exe")) << "its lock is held";
    EXPECT_TRUE(e2e::PathExists(unlocked + L"\\Setup.exe")) << "no lock: not one of ours, or just starting";
}

// The bundle with one path of its file list replaced by another of the
// same length, and its digest made to match again: a bundle someone made
// so on purpose, which only the file list gives away.
std::string WithIndexPath(std::string bytes, const std::wstring& from, const std::wstring& to) {
    const std::size_t header = bytes.rfind("KVXBND01");
    const auto number = [&bytes](std::size_t at) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return static_cast<std::size_t>(value);
    };
    const std::size_t indexSize = number(header + 8), dataSize = number(header + 16);
    const auto utf16 = [](const std::wstring& text) {
        std::string out;
        for (wchar_t c : text) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return out;
    };
    const std::size_t at = bytes.find(utf16(from), header + 64);
    EXPECT_LT(at, header + 64 + indexSize) << "the path is in the file list";
    bytes.replace(at, from.size() * 2, utf16(to));
    base::Sha256 digest;
    digest.Add(bytes.data() + header, 32);
    digest.Add(bytes.data() + header + 64, indexSize + dataSize);
    const auto value = digest.Finish();
    bytes.replace(header + 32, value.size(), reinterpret_cast<const char*>(value.data()), value.size());
    return bytes;
}

TEST(Bundle, TruncatedOrDamagedBundleStopsBeforeWritingAnything) {
    Package pkg(L"bundle-damage");
    const std::wstring bundle = BuildProbeBundle(pkg);
    const std::string bytes = e2e::ReadFileBytes(bundle);
    ASSERT_GT(bytes.size(), 100000u);
    // The archive's header starts where the bootstrapper's image ends.
    const std::size_t header = bytes.rfind("KVXBND01");
    ASSERT_NE(header, std::string::npos);
    std::string flipped = bytes;
    flipped[bytes.size() - 5000] = static_cast<char>(flipped[bytes.size() - 5000] ^ 0x01);
    struct Case {
        const wchar_t* name;
        std::string bytes;
        const wchar_t* reason;
        const wchar_t* detail;
    };
    const Case cases[] = {
        {L"truncated", bytes.substr(0, bytes.size() - 1000), L"Setup file incomplete",
         L"Probe-2.5-Setup.exe is incomplete: 1000 bytes are missing from its end"},
        {L"truncated to the header", bytes.substr(0, header + 16), L"Setup file incomplete", L"is incomplete"},
        {L"one byte flipped", flipped, L"Setup file damaged",
         L"Probe-2.5-Setup.exe is damaged: its contents differ from what was recorded"},
        {L"a path out of the folder", WithIndexPath(bytes, L"data\\payload.bin", L"..\\..\\payload.bi"),
         L"Setup file damaged",
         L"Probe-2.5-Setup.exe is damaged: in its list of files, entry 3, \"..\\..\\payload.bi\", climbs out of "
         L"the unpacking folder with \"..\". Nothing was unpacked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        pkg.writeFile(L"Probe-2.5-Setup.exe", c.bytes);
        e2e::RemoveTree(pkg.tempFolder());
        ::CreateDirectoryW(pkg.tempFolder().c_str(), nullptr);
        const auto before = Tree(pkg.folder());

        const auto silent = pkg.runProgram(bundle, L"/SILENT", pkg.folder());
        EXPECT_EQ(silent.exitCode, 1u);
        EXPECT_TRUE(silent.windowsShown.empty());
        const auto report = pkg.silentErrorReport();
        ASSERT_TRUE(report.has_value());
        ASSERT_GE(report->size(), 4u);
        EXPECT_EQ((*report)[0], c.reason);
        EXPECT_NE((*report)[3].find(c.detail), std::wstring::npos) << testing::PrintToString((*report)[3]);
        EXPECT_FALSE(e2e::PathExists(pkg.tempFolder() + L"\\probe-args.txt")) << "Setup.exe never ran";
        auto after = Tree(pkg.folder());
        after.erase(L"~temp\\kvxreturnerror.dat");
        EXPECT_EQ(after, before) << "nothing written but the report";

        ::DeleteFileW((pkg.tempFolder() + L"\\kvxreturnerror.dat").c_str());
        const auto shown = pkg.runProgram(bundle, L"", pkg.folder());
        EXPECT_EQ(shown.exitCode, 1u);
        ASSERT_EQ(shown.dialogTexts.size(), 1u);
        EXPECT_NE(shown.dialogTexts[0].find(c.detail), std::wstring::npos)
            << testing::PrintToString(shown.dialogTexts[0]);
        EXPECT_EQ(Tree(pkg.folder()), before);
    }
}

}  // namespace
