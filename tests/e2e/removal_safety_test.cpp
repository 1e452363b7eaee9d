// Removing a program takes away what its installation made and nothing
// else: keys other programs share stay, and a definition that would aim the
// entry at the Uninstall key itself is refused before anything changes.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <string>

#include "base/handles.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "records/record_digest.h"

namespace {

using e2e::Package;

std::wstring Unique() {
    static const std::wstring unique = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount());
    return unique;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    base::RegKey k;
    return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, k.put()) == ERROR_SUCCESS;
}

TEST(RemovalSafety, AVendorKeyAnotherProgramUsesStays) {
    Package pkg(L"shared-vendor");
    const std::wstring vendor = L"Software\\KvxSharedVendor" + Unique();
    const std::wstring cu = L"HKEY_CURRENT_USER\\" + vendor;
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Vendor Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
                        L"<REGISTRY>\r\nCREATEKEY:" + cu + L"\\App1\r\n"
                        L"SETKEYVALUE:" + cu + L"\\App1<VALUE>Path<TO><PROGRAMFOLDER>\r\n</REGISTRY>\r\n");
    ASSERT_EQ(pkg.run(L"/SILENT").exitCode, 0u);
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, vendor + L"\\App1"));
    // Another program's settings arrive under the same vendor, and the
    // program writes a setting of its own into its key.
    base::RegKey other;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (vendor + L"\\App2\\Settings").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, other.put(), nullptr),
              ERROR_SUCCESS);
    base::RegKey own;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (vendor + L"\\App1\\Window").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, own.put(), nullptr),
              ERROR_SUCCESS);

    bool found = false;
    const e2e::RunResult r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Vendor Probe 1.0", L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, vendor + L"\\App1")) << "the program's own key goes, with its settings";
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, vendor + L"\\App2\\Settings")) << "another program's key stays";
    ::SHDeleteKeyW(HKEY_CURRENT_USER, vendor.c_str());
}

TEST(RemovalSafety, AnEntryNameThatIsAPathIsADefinitionError) {
    const std::wstring uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // A name longer than a registry key's may be (and that cost time in
    // proportion to its square before it was refused).
    const std::wstring tooLong(1u << 20, L'N');
    for (const std::wstring& name : {std::wstring(L"\\"), std::wstring(L"Vendor\\Tool"), std::wstring(L".."),
                                     std::wstring(L" . "), tooLong}) {
        Package pkg(L"entry-name");
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name +
                            L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
        const e2e::RunResult r = pkg.run(L"/SILENT", std::chrono::seconds(30));
        EXPECT_EQ(r.exitCode, 2u) << testing::PrintToString(name.substr(0, 20));
        EXPECT_FALSE(e2e::PathExists(pkg.path(L"installed"))) << testing::PrintToString(name.substr(0, 20));
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, uninstall));
    }
}

void WriteUtf16File(const std::wstring& path, const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

// Lines added to the installed record (by someone who can write in the
// program folder but not in the machine's registry) are not obeyed: the
// removal refuses the whole record, and says so.
TEST(RemovalSafety, AChangedRecordIsRefusedAndNothingIsRemoved) {
    Package pkg(L"tampered-record");
    pkg.writeFile(L"victim.txt", "someone else's");
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:Tamper Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n",
                        true);
    ASSERT_EQ(pkg.run(L"/SILENT").exitCode, 0u);
    const std::wstring recordPath = pkg.path(L"installed\\KVXun.dat");
    std::wstring record = e2e::ReadUtf16File(recordPath);
    const std::size_t files = record.find(L"<UNINSTALLFILES>\r\n");
    ASSERT_NE(files, std::wstring::npos) << record;
    record.insert(files + 18, pkg.path(L"victim.txt") + L"\r\n");
    WriteUtf16File(recordPath, record);

    bool found = false;
    const e2e::RunResult r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Tamper Probe 1.0", L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"victim.txt")), "someone else's");
    EXPECT_TRUE(e2e::PathExists(pkg.path(L"installed\\app.exe"))) << "nothing of the record is obeyed";

    // The record as it was installed is obeyed again.
    record.erase(files + 18, pkg.path(L"victim.txt").size() + 2);
    WriteUtf16File(recordPath, record);
    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, L"Tamper Probe 1.0", L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"installed\\app.exe")));
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"victim.txt")), "someone else's");
}

// Things of others that a record can name: a file beside the program, a
// file in the Windows folder, a file in another user's profile and a key of
// the machine.  Made before each run, looked at after it.
struct Victims {
    explicit Victims(const Package& pkg)
        : file(pkg.path(L"victim.txt")),
          windowsFile(e2e::ShellFolder(CSIDL_WINDOWS) + L"\\kvx-victim-" + Unique() + L".txt"),
          profile(OtherProfile()),
          profileFile(profile + L"\\notes.txt"),
          key(L"SOFTWARE\\KvxVictimVendor" + Unique()) {
        pkg.writeFile(L"victim.txt", "someone else's");
        ::CreateDirectoryW(profile.c_str(), nullptr);
        for (const std::wstring& path : {windowsFile, profileFile}) {
            base::FileHandle h(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            DWORD written = 0;
            ::WriteFile(h.get(), "x", 1, &written, nullptr);
        }
        EXPECT_TRUE(e2e::WriteRegString(HKEY_LOCAL_MACHINE, key, L"Setting", L"theirs"));
    }
    ~Victims() {
        for (const std::wstring& path : {windowsFile, profileFile}) ::DeleteFileW(path.c_str());
        ::RemoveDirectoryW(profile.c_str());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    }
    static std::wstring OtherProfile() {
        const std::wstring own = e2e::ShellFolder(CSIDL_PROFILE);
        return own.substr(0, own.rfind(L'\\')) + L"\\kvx-other-" + Unique();
    }
    // The record's lines that name them.
    std::wstring fileLines() const { return file + L"\r\n" + windowsFile + L"\r\n" + profileFile + L"\r\n"; }
    std::wstring registryLines() const { return L"DELETEKEY:HKEY_LOCAL_MACHINE\\" + key + L"\r\n"; }
    // Those of them a removal of the user's own reach may never take.
    std::vector<std::wstring> beyondTheUser() const {
        std::vector<std::wstring> missing;
        for (const std::wstring& path : {windowsFile, profileFile})
            if (!e2e::PathExists(path)) missing.push_back(path);
        if (!e2e::ReadRegString(HKEY_LOCAL_MACHINE, key, L"Setting", false)) missing.push_back(key);
        return missing;
    }

    std::wstring file, windowsFile, profile, profileFile, key;
};

// Records nobody vouches for, and a record vouched for by the user alone:
// nothing outside the installation goes, and the exit code says whether the
// record was obeyed.
TEST(RemovalSafety, RecordsNobodyVouchesForRemoveNothingOutsideTheInstallation) {
    enum class Entry { None, WrongDigest, UsersOwn, Truncated };
    struct Case {
        const wchar_t* name;
        Entry entry;
        DWORD exitCode;
        bool installationRemoved;
    };
    const Case cases[] = {
        {L"no-entry", Entry::None, 2, false},
        {L"wrong-digest", Entry::WrongDigest, 2, false},
        {L"per-user", Entry::UsersOwn, 0, true},
        {L"truncated", Entry::Truncated, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        Package pkg(std::wstring(L"vouch-") + c.name);
        Victims victims(pkg);
        const std::wstring program = pkg.path(L"App");
        pkg.writeFile(L"App\\app.exe", "MZ");
        const std::wstring self = program + L"\\Uninstall-App.exe";
        ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
        const std::wstring record = program + L"\\KVXun.dat";
        const std::wstring entry = L"Vouch Probe " + std::wstring(c.name) + L" " + Unique();
        // A program to run that an administrator's removal would run with
        // the administrator's rights.
        const std::wstring ran = pkg.path(L"ran-as-admin.txt");
        const std::wstring sections = L"<PROGRAMINFO>\r\nNAME:Vouch Probe\r\nINSTALLEDPATH:" + program +
                                      L"\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + program + L"\\app.exe\r\n" +
                                      victims.fileLines() + L"</UNINSTALLFILES>\r\n<RUNPROGRAMS>\r\n" +
                                      e2e::ShellFolder(CSIDL_SYSTEM) + L"\\cmd.exe /c echo x> \"" + ran +
                                      L"\"\r\n</RUNPROGRAMS>\r\n";
        const HKEY root = c.entry == Entry::UsersOwn ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        // Someone who can write the record rewrote it and, where the entry is
        // the user's own, its digest too.
        e2e::WriteVouchedRecord(record, sections, self, entry, root, victims.registryLines());
        std::string bytes = e2e::ReadFileBytes(record);
        switch (c.entry) {
            case Entry::None: e2e::DeleteEntry(root, entry); break;
            case Entry::WrongDigest:
                bytes.insert(bytes.find("</UNINSTALLFILES>"), "C:\\extra.txt\r\n");
                pkg.writeFile(L"App\\KVXun.dat", bytes);
                break;
            case Entry::Truncated: {
                // Cut inside the file list, the digest made to fit.
                bytes.resize(bytes.find("app.exe"));
                pkg.writeFile(L"App\\KVXun.dat", bytes);
                const auto found = records::FindEntryForRecord(record);
                ASSERT_TRUE(found.has_value());
                ASSERT_TRUE(records::StoreRecordDigest(*found, record));
                break;
            }
            case Entry::UsersOwn: break;
        }

        const e2e::RunResult r = pkg.runProgram(self, L"\"" + record + L"\" /AUTO", program);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.dialogTexts.empty()) << "/AUTO asks nothing";
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
        EXPECT_EQ(victims.beyondTheUser(), std::vector<std::wstring>{});
        EXPECT_FALSE(e2e::PathExists(ran)) << "the removal runs as an administrator here";
        EXPECT_EQ(!e2e::PathExists(program + L"\\app.exe"), c.installationRemoved);
        EXPECT_EQ(!e2e::PathExists(record), c.installationRemoved);
        if (!c.installationRemoved) {
            EXPECT_EQ(e2e::ReadFileBytes(victims.file), "someone else's") << "a refused record is not obeyed at all";
            EXPECT_EQ(e2e::EntryExists(root, entry), c.entry != Entry::None);
        } else {
            EXPECT_FALSE(e2e::EntryExists(root, entry));
        }
        e2e::DeleteEntry(root, entry);
    }
}

// Asked in person, the uninstaller names the record it was not given a
// reason to trust and what it would remove; told to go on, it still keeps
// to what the user could have installed.
TEST(RemovalSafety, AskedInPersonTheRefusalNamesTheRecordAndWhatItWouldRemove) {
    Package pkg(L"vouch-asked");
    Victims victims(pkg);
    const std::wstring program = pkg.path(L"App");
    pkg.writeFile(L"App\\app.exe", "MZ");
    const std::wstring self = program + L"\\Uninstall-App.exe";
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\KVXUninstall.exe").c_str(), self.c_str(), FALSE));
    const std::wstring record = program + L"\\KVXun.dat";
    const std::wstring entry = L"Vouch Probe asked " + Unique();
    e2e::WriteVouchedRecord(record,
                            L"<PROGRAMINFO>\r\nNAME:Vouch Probe\r\nINSTALLEDPATH:" + program +
                                L"\r\n</PROGRAMINFO>\r\n<UNINSTALLFILES>\r\n" + program + L"\\app.exe\r\n" +
                                victims.fileLines() + L"</UNINSTALLFILES>\r\n",
                            self, entry, HKEY_LOCAL_MACHINE, victims.registryLines());
    e2e::DeleteEntry(HKEY_LOCAL_MACHINE, entry);

    const e2e::RunResult r = pkg.runProgram(self, L"\"" + record + L"\"", program);  // the fixture answers Yes, then OK
    ASSERT_FALSE(r.dialogTexts.empty());
    const std::wstring& question = r.dialogTexts[0];
    for (const std::wstring& named : {record, program + L"\\app.exe", victims.windowsFile, victims.registryLines().substr(0, 20)})
        EXPECT_NE(question.find(named), std::wstring::npos) << testing::PrintToString(named) << "\n" << testing::PrintToString(question);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(program + L"\\app.exe"));
    EXPECT_EQ(victims.beyondTheUser(), std::vector<std::wstring>{});
}

}  // namespace
