// The installed-program records and the uninstaller: a silent installation
// leaves KVXun.dat and the Add/Remove Programs entry, and the entry's
// "UninstallString" with "/AUTO" removes everything recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "base/handles.h"
#include "fixture/gui.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

// Path of the Add/Remove Programs entry, made from the package's NAME and VERSION ("Records Probe"
// + " " + "1.5"). The tests read it in the 32-bit view, and the destructor deletes it.
constexpr wchar_t kArpKey[] = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\Records Probe 1.5";
// The constructor fills this HKCU key before installing. The definition's <UNINSTALLREGISTRY>
// section then sets Existing back to "old data" and deletes Added, so the tests can see the
// uninstaller's registry work.
constexpr wchar_t kProbeKey[] = L"Software\\KvxRecordsProbe";

// Creates or truncates the file (CREATE_ALWAYS) and writes the bytes as given, with no mark or
// conversion. ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes
// on after a failed open.
void WriteText(const std::wstring& path, const std::string& text) {
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.valid()) << "cannot write the test file";
    DWORD written = 0;
    ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Waits until the uninstaller's clean-up (it holds "KVXUNINSTALL") is done.
void WaitForUninstallMutex() {
    // Polls up to 100 times, 100 ms apart, so the wait lasts about ten seconds at most.
    for (int i = 0; i < 100; ++i) {
        // OpenMutexW fails once no process holds the named mutex, which ends the wait. The handle
        // opened here is closed at once so that the test itself does not keep the mutex alive.
        HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, L"KVXUNINSTALL");
        if (mutex == nullptr) return;
        ::CloseHandle(mutex);
        ::Sleep(100);
    }
    // ADD_FAILURE marks the test failed but lets it go on, so the later checks still report what
    // was left behind.
    ADD_FAILURE() << "the uninstaller still holds its mutex";
}

// An installed package: the setup ran silently into target and installed
// the uninstaller it carries; the files named in <UNINSTALLFILES> (files the
// program makes while it is used) are laid out by the test.
struct Installed {
    // The whole installation happens in the constructor, in a fixed order: folders, then files,
    // then registry values, then the definition, then the silent run. The files and values must
    // exist before pkg.run because the definition names them.
    Installed() : pkg(L"records") {
        target = pkg.path(L"target");
        ::CreateDirectoryW(target.c_str(), nullptr);
        ::CreateDirectoryW((target + L"\\sub").c_str(), nullptr);
        ::CreateDirectoryW((target + L"\\sub\\deep").c_str(), nullptr);
        // a.txt and sub\deep\c.txt are listed in <UNINSTALLFILES> and must be gone after removal.
        // keep.txt is listed and also named by KEEP:, so it must survive.
        WriteText(target + L"\\a.txt", "a");
        WriteText(target + L"\\sub\\deep\\c.txt", "c");
        WriteText(target + L"\\keep.txt", "kept");
        // Existing starts as "new data" and Added starts present. Only the uninstall changes them,
        // so the tests check them after uninstalling.
        EXPECT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProbeKey, L"Existing", L"new data"));
        EXPECT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProbeKey, L"Added", L"added"));
        // <INSTALL> copies app.exe into the program folder. The <UNINSTALLFILES> entries are
        // absolute paths inside target, one per CRLF line.
        pkg.writeDefinition(
            L"<PROGRAMINFO>\r\nNAME:Records Probe\r\nVERSION:1.5\r\n</PROGRAMINFO>\r\n"
            L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
            L"<PUBLISHERINFO>\r\nPUBLISHER:Probe Makers\r\nPUBLISHERURL:https://probe.example\r\n</PUBLISHERINFO>\r\n"
            L"<UNINSTALLFILES>\r\n" + target + L"\\a.txt\r\n" + target + L"\\sub\\deep\\c.txt\r\n" + target +
                L"\\keep.txt\r\nKEEP:" + target + L"\\keep.txt\r\n</UNINSTALLFILES>\r\n"
            L"<UNINSTALLREGISTRY>\r\nSETKEYVALUE:[32BIT]HKEY_CURRENT_USER\\" + kProbeKey +
                L"<VALUE>Existing<TO>old data\r\nDELETEVALUE:[32BIT]HKEY_CURRENT_USER\\" + kProbeKey +
                L"<VALUE>Added\r\n</UNINSTALLREGISTRY>\r\n",
            true);
        // The install folder is passed quoted after /D=. The result is kept so that each test
        // asserts exit code 0 before relying on the installation.
        result = pkg.run(L"/SILENT /D=\"" + target + L"\"");
    }
    // Runs even when a test failed. The HKCU probe key is always deleted; the HKLM entry is
    // deleted only when it opens in the 32-bit view.
    ~Installed() {
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kProbeKey);
        base::RegKey key;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kArpKey, 0, KEY_READ | KEY_WOW64_32KEY, key.put()) == ERROR_SUCCESS) {
            // Closes the handle that only served to test for the key before RegDeleteKeyW, so the
            // test holds nothing open on the key it deletes.
            key.reset();
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kArpKey);
        }
    }
    // Where the tests expect the setup to place its uninstaller. The first test also looks for
    // this path in the definition's CORRESPONDING_UNINSTALLER_FULLPATH line.
    std::wstring uninstaller() const { return target + L"\\Uninstall-RecordsProbe.exe"; }
    // The definition file the setup leaves in target; the entry's UninstallString passes it as the
    // uninstaller's argument.
    std::wstring definition() const { return target + L"\\KVXun.dat"; }
    // Runs the entry's "UninstallString" with the switches.
    e2e::RunResult uninstall(const std::wstring& switches) const {
        // Reads the command from the "Records Probe 1.5" entry under HKLM and runs it with the
        // switches appended. An empty string therefore gives a run that asks before removing.
        return e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Records Probe 1.5", switches);
    }

    // Declared first, so it is built before target and result; the constructor body then derives
    // target from it.
    Package pkg;
    std::wstring target;
    // Outcome of the silent setup run.
    e2e::RunResult result;
};

TEST(Records, SilentInstallLeavesTheDefinitionFileAndTheEntryInThe32BitView) {
    Installed in;
    ASSERT_EQ(in.result.exitCode, 0u);
    const DWORD attributes = ::GetFileAttributesW(in.definition().c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    // The two attribute bits are checked one by one, so a failure names the bit that is missing.
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    // rfind(prefix, 0) only tries a match starting at offset 0, so comparing its result to 0
    // checks that the decoded text begins with the header. The check stops before the version text
    // that follows "KVX Setup 8.2 - ".
    const std::wstring text = e2e::ReadUtf16File(in.definition());
    EXPECT_EQ(text.rfind(L"****************************************************************\r\n"
                         L"*UNINSTALL DEFINITION FILE                                     *\r\n"
                         L"*For Records Probe 1.5                                         *\r\n"
                         L"*(Created with KVX Setup 8.2 - ",
                         0),
              0u)
        << "the definition's UTF-16 encoding, without its mark";
    // Each piece is searched anywhere in the text, so the order between pieces is not checked. The
    // lines inside one piece must appear in exactly that order, though. keep.txt is missing from
    // the expected <UNINSTALLFILES> block, so the recorded list must leave out the file KEEP:
    // spares.
    for (const std::wstring& line :
         {L"\r\nCORRESPONDING_UNINSTALLER_FULLPATH:" + in.uninstaller() + L"\r\n",
          // The files the file phase installed come first (the copy of the
          // setup and the package's one file), then the recorded extras.
          L"\r\n<UNINSTALLFILES>\r\n" + in.target + L"\\kvxexec.dat\r\n" + in.target + L"\\app.exe\r\n" +
              in.uninstaller() + L"\r\n" + in.target + L"\\a.txt\r\n" + in.target +
              L"\\sub\\deep\\c.txt\r\n" + in.target + L"\\KVXLastInstallLog.txt\r\n</UNINSTALLFILES>\r\n",
          std::wstring(L"\r\nDELETEKEY:HKEY_LOCAL_MACHINE\\") + kArpKey + L"\r\n</REGISTRY>\r\n",
          std::wstring(L"\r\n*****END OF UNINSTALL DEFINITION FILE FOR Records Probe 1.5*****\r\n")}) {
        // PrintToString shows the missing piece quoted, with its CRLFs escaped.
        EXPECT_NE(text.find(line), std::wstring::npos) << testing::PrintToString(line);
    }

    // Both paths are quoted and separated by one space; the test at 184–187 parses the command in
    // exactly this shape.
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"UninstallString", false),
              L"\"" + in.uninstaller() + L"\" \"" + in.definition() + L"\"");
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"DisplayName", false), L"Records Probe 1.5");
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"DisplayVersion", false), L"1.5");
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"Publisher", false), L"Probe Makers");
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"URLInfoAbout", false), L"https://probe.example");
    // InstallLocation ends with a backslash even though target does not.
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"InstallLocation", false), in.target + L"\\");
    EXPECT_EQ(e2e::ReadRegDword(HKEY_LOCAL_MACHINE, kArpKey, L"NoModify", false), 1u);
    EXPECT_EQ(e2e::ReadRegDword(HKEY_LOCAL_MACHINE, kArpKey, L"KVXSetupInstallMode", false), 100u);
    // The last argument true reads the 64-bit view, where this name must be absent.
    EXPECT_FALSE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"DisplayName", true).has_value())
        << "a 32-bit package's entry is not in the 64-bit view";
}

TEST(Records, UninstallStringWithAutoRemovesEverythingRecorded) {
    Installed in;
    ASSERT_EQ(in.result.exitCode, 0u);
    // A read-only file is removed as well.
    ASSERT_TRUE(::SetFileAttributesW((in.target + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    auto r = in.uninstall(L"/AUTO");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    // With /AUTO no message box appears, so the fixture must have collected no texts.
    EXPECT_TRUE(r.dialogTexts.empty());
    // The run can return before the clean-up that deletes the uninstaller and the definition has
    // finished. Waiting on the mutex first keeps the existence checks from racing it.
    WaitForUninstallMutex();
    for (const std::wstring& gone : {in.target + L"\\a.txt", in.target + L"\\sub\\deep\\c.txt", in.definition(),
                                     in.uninstaller(), in.target + L"\\KVXLastInstallLog.txt"})
        EXPECT_FALSE(e2e::PathExists(gone)) << testing::PrintToString(gone);
    // keep.txt was listed and also named by KEEP:, so the listing alone does not remove it.
    EXPECT_TRUE(e2e::PathExists(in.target + L"\\keep.txt")) << "a KEEP: file stays";
    EXPECT_FALSE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"DisplayName", false).has_value());
    // The recorded SETKEYVALUE restored the value and DELETEVALUE removed Added.
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, kProbeKey, L"Existing", false), L"old data");
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, kProbeKey, L"Added", false).has_value());

    // Once more on the removed installation: its message, exit code 2.
    ::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), in.uninstaller().c_str(), FALSE);
    // The first run deleted the uninstaller, so a fresh copy is put back at the same path. It then
    // runs with the now-missing definition as its only argument.
    r = in.pkg.runProgram(in.uninstaller(), L"\"" + in.definition() + L"\"", in.target);
    // Exit code 2 and exactly one message saying the installation could not be found.
    EXPECT_EQ(r.exitCode, 2u);
    ASSERT_EQ(r.dialogTexts.size(), 1u);
    EXPECT_NE(r.dialogTexts[0].find(L"could not be found"), std::wstring::npos);
    EXPECT_TRUE(e2e::PathExists(in.target + L"\\keep.txt"));
    // The copy put back before this run must still exist afterwards.
    EXPECT_TRUE(e2e::PathExists(in.uninstaller())) << "nothing is removed, not even the uninstaller";
}

TEST(Records, WithoutAutoTheUninstallerAsksFirstAndReportsTheEnd) {
    Installed in;
    ASSERT_EQ(in.result.exitCode, 0u);
    // With no switches the uninstaller shows both boxes, so exactly two texts are expected.
    auto r = in.uninstall(L"");  // the fixture answers with the first button: Yes, then OK
    EXPECT_EQ(r.exitCode, 0u);
    ASSERT_EQ(r.dialogTexts.size(), 2u);
    // Both texts are built from NAME and VERSION: "Records Probe" + " " + "1.5".
    EXPECT_EQ(r.dialogTexts[0], L"Are you sure you want to completely remove Records Probe 1.5 and all of its components?");
    EXPECT_EQ(r.dialogTexts[1], L"Records Probe 1.5 was successfully removed from your computer.");
    WaitForUninstallMutex();
    EXPECT_FALSE(e2e::PathExists(in.target + L"\\a.txt"));
}

// Files the uninstaller's clean-up copy left in the temporary folder.
std::vector<std::wstring> CleanupCopiesIn(const std::wstring& folder) {
    // Returns bare file names only (cFileName), or an empty list when FindFirstFileW finds no
    // match.
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data{};
    // Looks only directly in the given folder, not in subfolders.
    HANDLE search = ::FindFirstFileW((folder + L"\\KVXUn-*.exe").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    // do-while, because FindFirstFileW already filled data with the first match.
    do found.push_back(data.cFileName);
    while (::FindNextFileW(search, &data));
    ::FindClose(search);
    return found;
}

// The user reads "successfully removed" for a minute before pressing OK:
// the uninstaller still goes, and its clean-up copy leaves nothing in the
// temporary folder.
TEST(Records, ALateAnswerToTheLastMessageStillLeavesNothing) {
    // Starts the uninstaller itself from the entry's command, so the test holds it and can drive
    // its windows by hand.
    Installed in;
    ASSERT_EQ(in.result.exitCode, 0u);
    const auto command = e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"UninstallString", false);
    // The parsing below needs a leading quote and at least three characters.
    ASSERT_TRUE(command && command->size() > 2 && (*command)[0] == L'"');
    // Example: for "\"C:\\t\\U.exe\" \"C:\\t\\KVXun.dat\"", close is the index of the second
    // quote. substr(1, close - 1) gives C:\t\U.exe, and substr(close + 2) skips the quote and the
    // space, leaving the definition still in its quotes.
    const std::size_t close = command->find(L'"', 1);
    e2e::RunningSetup uninstaller(command->substr(1, close - 1), command->substr(close + 2), in.target,
                                  in.pkg.tempFolder());
    // The first window the uninstaller shows is taken as the question; clicking Yes starts the
    // removal.
    HWND question = uninstaller.waitForWindow(L"");
    ASSERT_NE(question, nullptr);
    e2e::Click(e2e::WaitForChild(question, L"Yes"));
    HWND done = nullptr;
    // Polls up to 100 times, 100 ms apart, for a window other than the question that has an OK
    // button: the final report.
    for (int i = 0; i < 100 && !done; ++i, ::Sleep(100)) {
        for (HWND window : uninstaller.windows())
            if (window != question && e2e::FindChildByCaption(window, L"OK")) done = window;
    }
    ASSERT_NE(done, nullptr) << "the uninstaller reports the end";
    ::Sleep(60000);
    // The OK is clicked only after the 60-second pause, while the removal's clean-up may already
    // be under way.
    e2e::Click(e2e::WaitForChild(done, L"OK"));
    EXPECT_EQ(uninstaller.waitForExit(), 0u);
    WaitForUninstallMutex();
    // Waits up to ten seconds until both the uninstaller and every KVXUn-*.exe copy in the
    // package's temporary folder are gone. The loop ends early once both are gone.
    for (int i = 0; i < 100 && (e2e::PathExists(in.uninstaller()) || !CleanupCopiesIn(in.pkg.tempFolder()).empty()); ++i)
        ::Sleep(100);
    EXPECT_FALSE(e2e::PathExists(in.uninstaller()));
    EXPECT_FALSE(e2e::PathExists(in.definition()));
    // Comparing with an empty vector prints any leftover names on failure.
    EXPECT_EQ(CleanupCopiesIn(in.pkg.tempFolder()), std::vector<std::wstring>{});
}

TEST(Records, FileInUseGoesAtTheNextRestartAndTheRestNow) {
    Installed in;
    ASSERT_EQ(in.result.exitCode, 0u);
    const std::wstring heldPath = in.target + L"\\sub\\deep\\c.txt";
    // The file is opened without FILE_SHARE_DELETE or FILE_SHARE_WRITE, so nobody can delete it
    // while this handle is open.
    base::FileHandle held(::CreateFileW(heldPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr));
    ASSERT_TRUE(held.valid());
    auto r = in.uninstall(L"/AUTO");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogTexts.empty()) << "/AUTO asks nothing and reports in its log";
    WaitForUninstallMutex();
    // c.txt is left out of this list because it is held.
    for (const std::wstring& gone : {in.target + L"\\a.txt", in.definition(), in.uninstaller()})
        EXPECT_FALSE(e2e::PathExists(gone)) << testing::PrintToString(gone);
    EXPECT_FALSE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, kArpKey, L"DisplayName", false).has_value());
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, kProbeKey, L"Existing", false), L"old data");

    // The held file and the folders it keeps wait for the restart, in that order.
    EXPECT_TRUE(e2e::PathExists(heldPath));
    // The folder is searched as its path followed by "|". Without that, the search would match
    // inside heldPath, which begins with the same folder path. The folder may be absent; if
    // present, it must come after the file, because a folder only goes once it is empty.
    const std::wstring pending = e2e::PendingFileRenames();
    const std::size_t file = pending.find(heldPath);
    const std::size_t folder = pending.find(in.target + L"\\sub\\deep|");
    ASSERT_NE(file, std::wstring::npos) << testing::PrintToString(pending);
    EXPECT_TRUE(folder == std::wstring::npos || folder > file);
    // Closes the handle before the restart so that the pending delete can succeed.
    held.reset();
    // Runs wineboot -r with a 120-second limit to do the restart's work. The held file must then
    // be gone and keep.txt still present.
    auto restart = in.pkg.runProgram(L"C:\\windows\\system32\\wineboot.exe", L"-r", in.pkg.folder(),
                                     std::chrono::seconds(120));
    EXPECT_FALSE(restart.timedOut);
    EXPECT_FALSE(e2e::PathExists(heldPath));
    EXPECT_TRUE(e2e::PathExists(in.target + L"\\keep.txt"));
}

// The uninstaller on a definition file that records created folders and a
// program folder to remove: the folders go when empty, a user's file keeps
// its folder, and the program folder goes with the uninstaller itself.
TEST(Uninstaller, RemovesCreatedFoldersWhenEmptyAndItsOwnFile) {
    // The following tests run the shipped uninstaller directly on hand-written definitions instead
    // of on a setup's output.
    Package pkg(L"uninstaller");
    const std::wstring parent = pkg.path(L"Vendor");
    const std::wstring program = parent + L"\\App";
    // Parents are created first, because CreateDirectoryW makes only the last folder of a path.
    for (const std::wstring& folder : {parent, program, program + L"\\data", program + L"\\user"})
        ::CreateDirectoryW(folder.c_str(), nullptr);
    WriteText(program + L"\\data\\x.dat", "x");
    WriteText(program + L"\\user\\mine.txt", "the user's own file");
    // The uninstaller is placed in program and listed in <UNINSTALLFILES>, so it must remove its
    // own file.
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    const std::wstring definition = program + L"\\KVXun.dat";
    // The lines after --SETUPCREATEDFOLDERSFLAG-- name user and data. data is empty once x.dat
    // goes, but user still holds mine.txt. <REMOVEPROGRAMFOLDERS> names parent.
    std::wstring text = L"<PROGRAMINFO>\r\nNAME:App\r\nREMPROGFOLDER:1\r\nINSTALLEDPATH:" + program +
                        L"\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + program + L"\\data\\x.dat\r\n" + self +
                        L"\r\n--SETUPCREATEDFOLDERSFLAG--\r\n" + program + L"\\user\r\n" + program +
                        L"\\data\r\n</UNINSTALLFILES>\r\n<REMOVEPROGRAMFOLDERS>\r\n" + parent +
                        L"\r\n</REMOVEPROGRAMFOLDERS>\r\n";
    // Vouched for, so the run is not stopped by the question asked for a record nothing vouches
    // for.
    e2e::WriteVouchedRecord(definition, text, self, L"Uninstaller Folders Probe");
    // The definition path is passed without quotes.
    auto r = pkg.runProgram(self, definition + L" /NS", program);  // the older, unquoted form
    EXPECT_EQ(r.exitCode, 0u);
    WaitForUninstallMutex();
    EXPECT_FALSE(e2e::PathExists(program + L"\\data"));
    EXPECT_FALSE(e2e::PathExists(definition));
    EXPECT_FALSE(e2e::PathExists(self));
    // The user's file, and with it its folder and program, survives the first round.
    EXPECT_TRUE(e2e::PathExists(program + L"\\user\\mine.txt")) << "never a file it did not install";

    ::DeleteFileW((program + L"\\user\\mine.txt").c_str());
    ::CreateDirectoryW(program.c_str(), nullptr);
    // Second round, with the user's file gone: the uninstaller and the definition are put back,
    // and this time the quoted form with /AUTO must leave nothing, up to and including parent.
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    e2e::WriteVouchedRecord(definition, text, self, L"Uninstaller Folders Probe");
    r = pkg.runProgram(self, L"\"" + definition + L"\" /AUTO", program);
    EXPECT_EQ(r.exitCode, 0u);
    WaitForUninstallMutex();
    EXPECT_FALSE(e2e::PathExists(program)) << "the program folder goes once the uninstaller is gone";
    EXPECT_FALSE(e2e::PathExists(parent)) << "and the parent folder the setup made";
}

// A pattern line takes every file it matches, except those a "KEEP:" line
// names (an upgrade adds them for files that must outlive the old version).
TEST(Uninstaller, KeepLinesSpareFilesThatPatternLinesWouldTake) {
    Package pkg(L"uninstaller-keep");
    const std::wstring program = pkg.path(L"App");
    // Each name is widened character by character, which works for these ASCII names. Each file
    // holds its own name, so 297 can prove that mine.txt is untouched.
    for (const char* name : {"a.txt", "b.txt", "mine.txt", "other.dat"})
        pkg.writeFile(L"App\\data\\" + std::wstring(name, name + strlen(name)), name);
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    // *.txt matches a.txt, b.txt and mine.txt but not other.dat, and KEEP: then spares mine.txt.
    const std::wstring text = L"<PROGRAMINFO>\r\nNAME:App\r\nINSTALLEDPATH:" + program +
                              L"\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + program + L"\\data\\*.txt\r\nKEEP:" +
                              program + L"\\data\\mine.txt\r\n</UNINSTALLFILES>\r\n";
    e2e::WriteVouchedRecord(program + L"\\KVXun.dat", text, self, L"Uninstaller Keep Probe");
    auto r = pkg.runProgram(self, L"\"" + program + L"\\KVXun.dat\" /AUTO", program);
    EXPECT_EQ(r.exitCode, 0u);
    WaitForUninstallMutex();
    EXPECT_FALSE(e2e::PathExists(program + L"\\data\\a.txt"));
    EXPECT_FALSE(e2e::PathExists(program + L"\\data\\b.txt"));
    EXPECT_EQ(e2e::ReadFileBytes(program + L"\\data\\mine.txt"), "mine.txt");
    EXPECT_TRUE(e2e::PathExists(program + L"\\data\\other.dat")) << "not matched by the pattern";
}

// The uninstaller asks and reports in the language the installation used.
TEST(Uninstaller, SpeaksTheLanguageTheInstallationUsed) {
    Package pkg(L"uninstaller-german");
    const std::wstring program = pkg.path(L"App");
    pkg.writeFile(L"App\\a.txt", "a");
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    // The expected texts below are German because <MISCELLANEOUS> names the language.
    const std::wstring text = L"<PROGRAMINFO>\r\nNAME:App\r\nVERSION:1.0\r\nINSTALLEDPATH:" + program +
                              L"\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\nLANGUAGE:6000\r\nLANGUAGENAME:GERMAN\r\n"
                              L"</MISCELLANEOUS>\r\n<UNINSTALLFILES>\r\n" + program + L"\\a.txt\r\n</UNINSTALLFILES>\r\n";
    e2e::WriteVouchedRecord(program + L"\\KVXun.dat", text, self, L"Uninstaller German Probe");
    // Without switches it asks, and the fixture answers both boxes.
    auto r = pkg.runProgram(self, L"\"" + program + L"\\KVXun.dat\"", program);  // Yes, then OK
    EXPECT_EQ(r.exitCode, 0u);
    WaitForUninstallMutex();
    ASSERT_EQ(r.dialogTexts.size(), 2u);
    // Both texts embed NAME and VERSION as "App 1.0".
    EXPECT_EQ(r.dialogTexts[0], L"Möchten Sie App 1.0 und alle zugehörigen Komponenten wirklich vollständig entfernen?");
    EXPECT_EQ(r.dialogTexts[1], L"App 1.0 wurde erfolgreich von Ihrem Computer entfernt.");
    EXPECT_EQ(r.dialogTitles[0], L"App") << "titled with the program's name, which says which removal asks";
    EXPECT_FALSE(e2e::PathExists(program + L"\\a.txt"));
}

// Files recorded as 64-bit lie in the 64-bit system folder, which this 32-bit
// program reaches only with the file-system redirection off; the file of the
// same name that 32-bit programs see there stays.
TEST(Uninstaller, SixtyFourBitEntriesRemoveTheNativeFilesOnly) {
    // Only a 32-bit process on 64-bit Windows sees Sysnative as the 64-bit System32 and has
    // System32 redirected, so other setups skip the test.
    BOOL wow64 = FALSE;
    if (!::IsWow64Process(::GetCurrentProcess(), &wow64) || !wow64) GTEST_SKIP() << "needs 64-bit Windows";
    Package pkg(L"uninstaller-64");
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    // The process id in the names keeps runs from sharing files in the system folders.
    const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
    const std::wstring library = L"\\kvx64lib" + pid + L".txt", named = L"\\kvx64named" + pid + L".txt";
    const std::wstring native = std::wstring(windows) + L"\\Sysnative", system = std::wstring(windows) + L"\\System32";
    // The library name exists in both views ("64" native, "32" redirected), while named exists
    // only natively.
    WriteText(native + library, "64");
    WriteText(native + named, "64");
    WriteText(system + library, "32");  // SysWOW64 for this program
    const std::wstring program = pkg.path(L"App");
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ::CreateDirectoryW(program.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    // Paths are recorded under System32. <64BIT> follows the path on the first line and precedes
    // it on the second, so both placements are covered.
    const std::wstring text = L"<PROGRAMINFO>\r\nNAME:App\r\nINSTALLEDPATH:" + program +
                              L"\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + system + library +
                              L"<64BIT><NOREG>\r\n<64BIT>" + system + named + L"\r\n</UNINSTALLFILES>\r\n";
    e2e::WriteVouchedRecord(program + L"\\KVXun.dat", text, self, L"Uninstaller 64 Probe");
    auto r = pkg.runProgram(self, L"\"" + program + L"\\KVXun.dat\" /AUTO", program);
    EXPECT_EQ(r.exitCode, 0u);
    WaitForUninstallMutex();
    EXPECT_FALSE(e2e::PathExists(native + library));
    EXPECT_FALSE(e2e::PathExists(native + named));
    // The redirected copy that the 32-bit process sees must keep its "32" contents.
    EXPECT_EQ(e2e::ReadFileBytes(system + library), "32");
    // The files in the Windows folders are deleted here whatever the outcome.
    for (const std::wstring& path : {native + library, native + named, system + library}) ::DeleteFileW(path.c_str());
}

// A removal killed while it puts the files the installation overwrote back:
// each of them is there, the installed copy or the user's original, never
// neither; the removal run again puts back the rest and keeps what is back.
TEST(Uninstaller, AKilledRemovalLeavesEveryOverwrittenFileInPlace) {
    // Many files give the removal enough work for the poll below to kill it midway.
    constexpr int kFiles = 800;
    Package pkg(L"uninstaller-killed");
    const std::wstring program = pkg.path(L"App");
    // Backup set 1 matches OVFOLDERNUM:1 in the record.
    const std::wstring backups = program + L"\\OverwriteFileBackups\\1";
    std::wstring index, lines;
    for (int i = 0; i < kFiles; ++i) {
        const std::wstring name = L"f" + std::to_wstring(i) + L".ini";
        pkg.writeFile(L"Shared\\" + name, "installed");
        // Shared\fN.ini holds "installed" and its backup holds "the user's N". Putting a file back
        // replaces the installed copy with the backup.
        pkg.writeFile(L"App\\OverwriteFileBackups\\1\\" + name, "the user's " + std::to_string(i));
        // Each index line maps a backup name to the path it goes back to, for example
        // "f0.ini<TO>…\Shared\f0.ini".
        index += name + L"<TO>" + pkg.path(L"Shared\\" + name) + L"\r\n";
        lines += pkg.path(L"Shared\\" + name) + L"\r\n";
    }
    // The index is written as single-byte text, each wide character narrowed.
    pkg.writeFile(L"App\\OverwriteFileBackups\\1\\ovindex.dat", std::string(index.begin(), index.end()));
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    const std::wstring record = program + L"\\KVXun.dat";
    // The process id keeps the entry name unique to this run.
    const std::wstring entry = L"Killed Removal Probe " + std::to_wstring(::GetCurrentProcessId());
    e2e::WriteVouchedRecord(record,
                            L"<PROGRAMINFO>\r\nNAME:Killed Probe\r\nINSTALLEDPATH:" + program +
                                L"\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\nOVFOLDERNUM:1\r\n</MISCELLANEOUS>\r\n"
                                L"<UNINSTALLFILES>\r\n" + lines + L"</UNINSTALLFILES>\r\n",
                            self, entry);
    // Returns the indexes of the Shared files that are missing; an empty list means every file is
    // in place.
    const auto missingOriginals = [&] {
        std::vector<std::wstring> missing;
        for (int i = 0; i < kFiles; ++i)
            if (!e2e::PathExists(pkg.path(L"Shared\\f" + std::to_wstring(i) + L".ini"))) missing.push_back(std::to_wstring(i));
        return missing;
    };

    // Started with CreateProcessW instead of through the package fixture, so the test holds the
    // process handle it needs to kill the removal.
    std::wstring commandLine = L"\"" + self + L"\" \"" + record + L"\" /AUTO";
    // The environment block is wide, so CREATE_UNICODE_ENVIRONMENT is required; it points the
    // uninstaller's temporary folder into the package.
    std::wstring environment = e2e::EnvironmentWithTemp(pkg.tempFolder());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                                 environment.data(), program.c_str(), &si, &pi));
    // Killed as soon as the removal has touched the first file.
    const std::wstring first = pkg.path(L"Shared\\f0.ini");
    bool killed = false;
    // Kills the removal as soon as f0's backup or f0 itself is missing, that is, once the first
    // file is being put back. Otherwise it waits 1 ms on the process and stops if it has exited,
    // for up to 60000 rounds.
    for (int waited = 0; waited < 60000 && !killed; ++waited) {
        if (!e2e::PathExists(backups + L"\\f0.ini") || !e2e::PathExists(first))
            killed = ::TerminateProcess(pi.hProcess, 1) != 0;
        else if (::WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // If the process exited before touching f0, the test has nothing to show.
    ASSERT_TRUE(killed) << "the removal ended before it touched a file";
    // The last backup must still exist, which proves the kill came before the removal finished.
    EXPECT_TRUE(e2e::PathExists(backups + L"\\f" + std::to_wstring(kFiles - 1) + L".ini"))
        << "killed after the last file: the kill shows nothing";
    // Right after the kill every Shared file must exist, either as the installed copy or as the
    // original.
    EXPECT_EQ(missingOriginals(), std::vector<std::wstring>{});

    // The removal is run again through the entry, which the vouched record created.
    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, entry, L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(missingOriginals(), std::vector<std::wstring>{});
    // Samples every 97th file: 0, 97, …, 776, nine files in all, each of which must hold the
    // user's original.
    for (int i = 0; i < kFiles; i += 97)
        EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"Shared\\f" + std::to_wstring(i) + L".ini")), "the user's " + std::to_string(i));
    // The entry must be gone after the second run; DeleteEntry still runs so that a failed check
    // leaves nothing behind.
    EXPECT_FALSE(e2e::EntryExists(HKEY_LOCAL_MACHINE, entry));
    e2e::DeleteEntry(HKEY_LOCAL_MACHINE, entry);
}

// The uninstaller is run in its /PROCREG mode on a folder holding a staged file and a list.
TEST(Uninstaller, AfterARestartRegistersTheListAndRemovesItsFolderAndRunOnceValue) {
    Package pkg(L"procreg");
    const std::wstring folder = pkg.path(L"InUse1");
    // The list of three CRLF lines the uninstaller works through, written as KVXregisf.dat in the
    // folder.
    const std::string list = "C:\\Program Files\\P\r\nProcRegProbe\r\nC:\\Program Files\\P\\a.txt<NOREG>\r\n";
    pkg.writeFile(L"InUse1\\KVXregisf.dat", list);
    pkg.writeFile(L"InUse1\\a.txt", "staged");
    // The shipped uninstaller is copied under another name, and the RunOnce value and the runs
    // below use that copy.
    const std::wstring self = pkg.path(L"KVXExtraProc.exe");
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    {
        // Registers the same command under RunOnce; the run must delete this value.
        base::RegKey runOnce;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, nullptr,
                                    0, KEY_ALL_ACCESS, nullptr, runOnce.put(), nullptr),
                  ERROR_SUCCESS);
        const std::wstring data = self + L" /PROCREG:" + folder;
        ::RegSetValueExW(runOnce.get(), L"KVXRegModProcRegProbe", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
    // Must finish silently, removing the folder together with its list and the RunOnce value.
    auto r = pkg.runProgram(self, L"/WTS1 /PROCREG:" + folder, pkg.folder());
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogTexts.empty());
    EXPECT_FALSE(e2e::PathExists(folder));
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                    L"KVXRegModProcRegProbe", false)
                     .has_value());
    // Without the folder there is no list to work through, so the same command now exits with 2.
    r = pkg.runProgram(self, L"/PROCREG:" + folder, pkg.folder());
    EXPECT_EQ(r.exitCode, 2u) << "no list to work through";
}

}  // namespace
