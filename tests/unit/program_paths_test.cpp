// Stage 2: the installation folder, the upgraded version's folder and the
// Access run-time put into every item and setting that holds a path.
#include <gtest/gtest.h>

#include "engine/program_paths.h"
#include "session/session.h"

namespace {

using engine::ApplyProgramPaths;
using engine::kAccessPaths;
using engine::kProgramPaths;

// One of everything that stage 2 reaches, each holding `text`.
void FillEverything(session::Session& s, const std::wstring& text) {
    // InstallFiles sources and the shortcut Location never hold text, so the tests can show which
    // fields stage 2 leaves alone.
    definition::InstallItems& items = s.items;
    items.InstallFiles.push_back({L"C:\\Pkg\\a.exe", text + L"\\a.exe"});
    items.UpgradeFileItems.push_back({text + L"\\old.ini", text + L"\\new.ini"});
    definition::ShortcutItem link;
    link.Target = text + L"\\a.exe";
    link.Location = L"DESKTOPALL";
    link.Arguments = L"/data=" + text;
    link.IconFile = text + L"\\a.exe";
    items.Links.push_back(link);
    items.RunPrograms.push_back({text + L"\\setup2.exe /x"});
    items.UninstallRunPrograms.push_back(text + L"\\cleanup.exe");
    definition::RegistryStatement deleteValue;
    deleteValue.Key = L"HKEY_CURRENT_USER\\Software\\" + text;
    items.DeleteValueStatements.push_back(deleteValue);
    definition::RegistryStatement setValue;
    setValue.Key = L"HKEY_CURRENT_USER\\Software\\" + text;
    setValue.ValueName = text;
    setValue.Data = text + L"\\a.exe";
    setValue.Condition = text;
    setValue.DataFile = text + L"\\values.txt";
    setValue.Text = L"SETKEYVALUE:" + text;
    items.SetKeyValueStatements.push_back(setValue);
    items.KeepFiles.push_back(text + L"\\user.dat");
    items.ExtraUninstallFiles.push_back(text + L"\\log.txt");
    items.UninstallRegistryLines.push_back(L"DELETEKEY:HKEY_CURRENT_USER\\Software\\" + text);
    definition::TaskItem task;
    task.Definition = L"ActionEXE:" + text + L"\\a.exe\r\n";
    s.TaskItems.push_back(task);
    definition::PermissionItem permission;
    permission.Object = text + L"\\Data";
    s.PermissionItems.push_back(permission);
    s.OpenProgram = text + L"\\a.exe";
    s.OpenReadme = text + L"\\readme.txt";
    s.ArpIcon = text + L"\\a.ico";
}

// Every text that FillEverything set, in the same order.
std::vector<std::wstring> Everything(const session::Session& s) {
    // The order must match FillEverything exactly, because tests compare whole vectors and index
    // into them; index 16 is ExtraUninstallFiles.
    const definition::InstallItems& items = s.items;
    const auto& link = items.Links[0];
    const auto& set = items.SetKeyValueStatements[0];
    return {items.InstallFiles[0].TargetPath, items.UpgradeFileItems[0].From,
            items.UpgradeFileItems[0].To, link.Target, link.Arguments, link.IconFile,
            items.RunPrograms[0].Command, items.UninstallRunPrograms[0],
            items.DeleteValueStatements[0].Key, set.Key, set.ValueName, set.Data, set.Condition,
            set.DataFile, set.Text, items.KeepFiles[0], items.ExtraUninstallFiles[0],
            items.UninstallRegistryLines[0], s.TaskItems[0].Definition, s.PermissionItems[0].Object,
            s.OpenProgram, s.OpenReadme, s.ArpIcon};
}

// Builds the expected vector by filling a fresh session with the already-replaced text. Each
// expected field then differs from the input only where replacement should happen.
std::vector<std::wstring> Expected(const std::wstring& text) {
    session::Session s;
    FillEverything(s, text);
    return Everything(s);
}

// The mixed-case <ProgramFolder> is replaced. The second placeholder after ';' in
// ExtraUninstallFiles is replaced too, so every occurrence in a field is filled, not just the
// first.
TEST(ProgramPaths, InstallFolderReachesEveryPathInAnyCase) {
    session::Session s;
    FillEverything(s, L"<ProgramFolder>");
    s.items.ExtraUninstallFiles[0] += L";<PROGRAMFOLDER>\\b.txt";
    s.InstallFolder = L"C:\\Apps\\Acme";
    ApplyProgramPaths(s, kProgramPaths);
    std::vector<std::wstring> expected = Expected(L"C:\\Apps\\Acme");
    // Index 16 is the ExtraUninstallFiles entry in Everything's order.
    expected[16] += L";C:\\Apps\\Acme\\b.txt";
    EXPECT_EQ(Everything(s), expected);
    // The shortcut's location and the file's source are no stage-2 fields.
    EXPECT_EQ(s.items.Links[0].Location, L"DESKTOPALL");
}

// While FoundFolder is empty, <UPGRADEFOLDER> stays as it is even though InstallFolder is set. A
// second pass on the same session fills it once a folder is known.
TEST(ProgramPaths, UpgradeFolderOnlyOnceAVersionWasFound) {
    session::Session s;
    FillEverything(s, L"<UPGRADEFOLDER>");
    s.InstallFolder = L"C:\\Apps\\Acme";
    ApplyProgramPaths(s, kProgramPaths);
    EXPECT_EQ(Everything(s), Expected(L"<UPGRADEFOLDER>"));
    s.FoundFolder = L"C:\\Old\\Acme";
    ApplyProgramPaths(s, kProgramPaths);
    EXPECT_EQ(Everything(s), Expected(L"C:\\Old\\Acme"));
}

// With InstallFolder empty, the <PROGRAMFOLDER> placeholders are left untouched.
TEST(ProgramPaths, NothingHappensWithoutAnInstallFolder) {
    session::Session s;
    FillEverything(s, L"<PROGRAMFOLDER>");
    ApplyProgramPaths(s, kProgramPaths);
    EXPECT_EQ(Everything(s), Expected(L"<PROGRAMFOLDER>"));
}

// kProgramPaths fills only <PROGRAMFOLDER>, and kAccessPaths fills <ACCESSFOLDER>.
// <FUNCTION:ACCNUMBIT> waits until AccessBits is set, so the Access mode can run again later to
// finish it.
TEST(ProgramPaths, AccessPathsOnlyInTheirOwnMode) {
    session::Session s;
    FillEverything(s, L"<ACCESSFOLDER>|<FUNCTION:ACCNUMBIT>|<PROGRAMFOLDER>");
    s.InstallFolder = L"C:\\Apps";
    s.AccessFolder = L"C:\\Office\\Root";
    ApplyProgramPaths(s, kProgramPaths);
    EXPECT_EQ(Everything(s), Expected(L"<ACCESSFOLDER>|<FUNCTION:ACCNUMBIT>|C:\\Apps"));
    ApplyProgramPaths(s, kAccessPaths);  // the bit width is not known yet
    EXPECT_EQ(Everything(s), Expected(L"C:\\Office\\Root|<FUNCTION:ACCNUMBIT>|C:\\Apps"));
    s.AccessBits = L"64";
    ApplyProgramPaths(s, kAccessPaths);
    EXPECT_EQ(Everything(s), Expected(L"C:\\Office\\Root|64|C:\\Apps"));
}

// The Access mode leaves the system-folder placeholders alone. The program mode matches them in
// any case and replaces both widths with SystemFolder, marking each uninstall line with <64BIT> or
// <32BIT>.
TEST(ProgramPaths, UninstallLinesMarkTheSystemFolderWidth) {
    session::Session s;
    s.SystemFolder = L"C:\\Windows\\system32";
    s.items.ExtraUninstallFiles = {L"<SYSTEMFOLDER64BIT>\\a.dll", L"<systemfolder32bit>\\b.dll"};
    ApplyProgramPaths(s, kAccessPaths);
    EXPECT_EQ(s.items.ExtraUninstallFiles[0], L"<SYSTEMFOLDER64BIT>\\a.dll");
    ApplyProgramPaths(s, kProgramPaths);
    EXPECT_EQ(s.items.ExtraUninstallFiles,
              (std::vector<std::wstring>{L"<64BIT>C:\\Windows\\system32\\a.dll",
                                         L"<32BIT>C:\\Windows\\system32\\b.dll"}));
}

// On a 32-bit OS, both placeholders become system32. On a 64-bit OS, the 32-bit one always becomes
// SystemFolder32. The 64-bit one becomes WindowsFolder\\Sysnative unless AclForce64Use is set or
// both InstallAs64Bit and ProcessRegistryAs64Bit are set, in which case it becomes SystemFolder.
TEST(ProgramPaths, PermissionObjectsReachTheSystemFolderOfTheirWidth) {
    struct Case {
        bool is64, aclForce64, installAs64, registryAs64;
        const wchar_t* folder64;
        const wchar_t* folder32;
    } cases[] = {
        {false, false, false, false, L"C:\\W\\system32", L"C:\\W\\system32"},
        {true, false, false, false, L"C:\\W\\Sysnative", L"C:\\W\\SysWOW64"},
        {true, false, true, false, L"C:\\W\\Sysnative", L"C:\\W\\SysWOW64"},
        {true, false, false, true, L"C:\\W\\Sysnative", L"C:\\W\\SysWOW64"},
        {true, false, true, true, L"C:\\W\\system32", L"C:\\W\\SysWOW64"},
        {true, true, false, false, L"C:\\W\\system32", L"C:\\W\\SysWOW64"},
    };
    for (const Case& c : cases) {
        session::Session s;
        s.WindowsFolder = L"C:\\W";
        s.SystemFolder = L"C:\\W\\system32";
        s.SystemFolder32 = L"C:\\W\\SysWOW64";
        s.os.OsIs64Bit = c.is64;
        s.AclForce64Use = c.aclForce64;
        s.InstallAs64Bit = c.installAs64;
        s.ProcessRegistryAs64Bit = c.registryAs64;
        s.PermissionItems.resize(2);
        s.PermissionItems[0].Object = L"<SYSTEMFOLDER64BIT>\\drivers";
        s.PermissionItems[1].Object = L"<SystemFolder32Bit>\\x.dll";
        ApplyProgramPaths(s, kProgramPaths);
        // Streams the four flags so a failure names its table row.
        EXPECT_EQ(s.PermissionItems[0].Object, std::wstring(c.folder64) + L"\\drivers")
            << c.is64 << c.aclForce64 << c.installAs64 << c.registryAs64;
        EXPECT_EQ(s.PermissionItems[1].Object, std::wstring(c.folder32) + L"\\x.dll");
    }
}

}  // namespace
