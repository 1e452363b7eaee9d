// The old version ran without administrator rights, so what it wrote to
// its folder below Program Files went to the user's VirtualStore: the copy
// there is the user's, and the upgrade carries that one to the new
// version.  NOVIRTUALSTOREPROCESS:1 leaves the VirtualStore alone.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/upgrade_support.h"

namespace {

using e2e::Contains;
using e2e::Package;
using e2e::Unique;
using e2e::WriteText;

// Runs the same upgrade twice, once with the VirtualStore handled and once with
// NOVIRTUALSTOREPROCESS:1, and checks where the user's notes end up in each case.
TEST(UpgradeVirtualStore, TheUsersVirtualCopyIsCarriedUnlessThePackageTurnsItOff) {
    for (const bool turnedOff : {false, true}) {
        SCOPED_TRACE(turnedOff ? "NOVIRTUALSTOREPROCESS:1" : "virtual store used");
        // Each pass gets a fresh unique name, so its uninstall entries and folders do not collide
        // with the other pass or with earlier runs.
        const std::wstring name = std::wstring(L"VStore ") + (turnedOff ? L"off " : L"on ") + Unique();
        const std::wstring entry1 = name + L" 1.0", entry2 = name + L" 2.0";
        // A vendor's folder with the product's below it: the VirtualStore
        // mirrors the whole path below Program Files.
        const std::wstring vendor = e2e::ShellFolder(CSIDL_PROGRAM_FILES) + L"\\KVX Vendor " + Unique();
        const std::wstring folder = vendor + L"\\" + name;
        // The part of the path below Program Files keeps its leading backslash. For "C:\Program
        // Files\KVX Vendor X\VStore on Y" it is "\KVX Vendor X\VStore on Y".
        const std::wstring below = folder.substr(e2e::ShellFolder(CSIDL_PROGRAM_FILES).size());
        // substr(3) drops the drive prefix, so "C:\Program Files" becomes "Program Files". The
        // store root is then "<LocalAppData>\VirtualStore\Program Files", and appending `below`
        // mirrors the product folder inside it.
        const std::wstring store = e2e::ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\VirtualStore\\" +
                                   e2e::ShellFolder(CSIDL_PROGRAM_FILES).substr(3);
        const std::wstring virtualNotes = store + below + L"\\Data\\notes.txt";
        const std::wstring notes = folder + L"\\Data\\notes.txt";
        const std::wstring silent = L"/SILENT /D=\"" + folder + L"\"";

        Package v1(L"vstore1");
        v1.writeFile(L"notes.txt", "blank notes");
        v1.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:1.0\r\nTYPE:APPWITHUPGRADE\r\n</PROGRAMINFO>\r\n"
                           L"<INSTALL>\r\n\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n</INSTALL>\r\n",
                           true);
        // The first version installs its blank notes into the real folder, which the upgrade must
        // later either keep or overwrite.
        ASSERT_EQ(v1.run(silent).exitCode, 0u) << e2e::ReadInstallLog(v1);
        // Builds every missing level of the mirrored Data folder. ERROR_SUCCESS is only returned
        // when the folder did not exist yet, so a leftover mirror fails the assertion.
        ASSERT_EQ(::SHCreateDirectoryExW(nullptr, (store + below + L"\\Data").c_str(), nullptr), ERROR_SUCCESS);
        // Simulates an unelevated run of the old program: only the virtualized copy holds the
        // user's edit.
        WriteText(virtualNotes, "the user's notes, virtualized");

        Package v2(L"vstore2");
        v2.writeFile(L"app.exe", "MZ version 2.0");
        // The MISCELLANEOUS section is present in both passes and only gains the
        // NOVIRTUALSTOREPROCESS line when turned off. The UPGRADEFILES item names the notes by
        // their real path, not the virtual one.
        v2.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name + L"\r\nVERSION:2.0\r\nTYPE:APPWITHUPGRADE\r\nUPGRADETHIS:" +
                               entry1 + L"\r\n</PROGRAMINFO>\r\n<MISCELLANEOUS>\r\n" +
                               (turnedOff ? L"NOVIRTUALSTOREPROCESS:1\r\n" : L"") +
                               L"</MISCELLANEOUS>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n"
                               L"<UPGRADEFILES>\r\n<UPGRADEFOLDER>\\Data\\notes.txt<TO><PROGRAMFOLDER>\\Data\\notes.txt\r\n"
                               L"</UPGRADEFILES>\r\n",
                           true);
        ASSERT_EQ(v2.run(silent).exitCode, 0u) << e2e::ReadInstallLog(v2);
        const std::wstring log = e2e::ReadInstallLog(v2);
        // The UpgradeProcess line, from the virtual copy to the real path, must appear exactly
        // when VirtualStore processing is on.
        EXPECT_EQ(Contains(log, L" - UpgradeProcess: " + virtualNotes + L"<TO>" + notes), !turnedOff) << log;
        if (turnedOff) {
            // Turned off, the real folder keeps the first version's packaged bytes.
            EXPECT_EQ(e2e::ReadFileBytes(notes), "blank notes");
            EXPECT_EQ(e2e::ReadFileBytes(virtualNotes), "the user's notes, virtualized") << "left where it was";
        } else {
            EXPECT_EQ(e2e::ReadFileBytes(notes), "the user's notes, virtualized");
            EXPECT_FALSE(e2e::PathExists(virtualNotes)) << "carried, not copied";
        }
        // In both passes the upgrade removes the first version's entry.
        EXPECT_FALSE(e2e::EntryExists(HKEY_LOCAL_MACHINE, entry1));

        // The new version's records take the carried file with them.
        EXPECT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, entry2, L"/AUTO").exitCode, 0u);
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
        // The whole product folder goes, including notes the upgrade carried in, because the new
        // records list them.
        EXPECT_FALSE(e2e::PathExists(folder));
        // Cuts `below` at its last backslash, leaving "\KVX Vendor X", so the vendor's whole
        // mirror in the store is removed along with any notes left in it.
        e2e::RemoveTree(store + below.substr(0, below.rfind(L'\\')));
        ::RemoveDirectoryW(vendor.c_str());
        // Stops after a failing pass so the second pass does not run on the first one's leftovers.
        if (HasFailure()) return;
    }
}

}  // namespace
