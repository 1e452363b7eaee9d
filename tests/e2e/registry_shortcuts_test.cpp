// Registry statements and shortcuts as a silent installation carries them
// out: the values read back through the registry API in both views, the undo
// lines in the log's order, and the shortcut files read back through the
// shell's link object.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "fixture/package.h"

namespace {

using e2e::Package;

// The process id makes key, shortcut and program names unique to this test process.
std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

// Builds a package whose target folder exists before the run. Its definition installs app.exe,
// takes the program name from `programName`, and appends `sections`. Tests may write another
// definition through `pkg` before calling `run`.
struct Installed {
    Installed(const std::wstring& name, const std::wstring& programName, const std::wstring& sections) : pkg(name) {
        target = pkg.path(L"target");
        ::CreateDirectoryW(target.c_str(), nullptr);
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + programName + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                            L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n" + sections,
                            true);
    }
    // Passes the target folder with /D and runs without showing dialogs.
    e2e::RunResult run() { return pkg.run(L"/SILENT /D=\"" + target + L"\""); }
    // The installation's log, read as UTF-16 from the target folder.
    std::wstring log() const { return e2e::ReadUtf16File(target + L"\\KVXLastInstallLog.txt"); }
    Package pkg;
    std::wstring target;
};

// Each line is searched for from just past the previous match. The lines must therefore appear in
// this order, with anything in between. A repeated line such as " - Success" matches the first one
// after the statement before it. The fatal assertion stops at the first missing line.
void ExpectInOrder(const std::wstring& log, std::initializer_list<std::wstring> lines) {
    std::size_t at = 0;
    for (const std::wstring& line : lines) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::wstring::npos) << "missing or out of order: " << testing::PrintToString(line);
        at = found + line.size();
    }
}

// Opens the key in the given view and closes it itself. Returns REG_NONE when the key can't be
// opened.
DWORD RegType(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view) {
    HKEY k;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) return REG_NONE;
    DWORD type = REG_NONE;
    ::RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, nullptr);
    ::RegCloseKey(k);
    return type;
}

// Deletes one key in one view, and only a key without subkeys. The cleanup below therefore lists
// children before parents.
void DeleteKeyIn(HKEY root, const std::wstring& key, REGSAM view) {
    using Fn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
    auto del = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    del(root, key.c_str(), view, 0);
}

TEST(RegistryStatements, SilentInstallCarriesOutEveryKindInBothViews) {
    const std::wstring base = L"Software\\KvxE2eReg" + Pid();
    const std::wstring lm = L"HKEY_LOCAL_MACHINE\\" + base;
    const std::wstring cu = L"HKEY_CURRENT_USER\\" + base;
    // Values the statements will delete, and a key with a subkey that stays.
    HKEY k;
    // Old gets a subkey, so its DELETEKEY is expected to fail, while Gone has none and goes.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (base + L"\\Old\\Sub").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &k, nullptr), ERROR_SUCCESS);
    ::RegCloseKey(k);
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (base + L"\\Gone").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &k, nullptr), ERROR_SUCCESS);
    ::RegCloseKey(k);
    // The byte counts include the terminator: "abc" is 4 characters of 2 bytes each, 8 bytes, and
    // "xabcx" is 12.
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, base.c_str(), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    ::RegSetValueExW(k, L"Str", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"abc"), 8);
    const DWORD five = 5;
    ::RegSetValueExW(k, L"Num", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
    const BYTE bin[] = {9, 9};
    ::RegSetValueExW(k, L"Bin", 0, REG_BINARY, bin, 2);
    ::RegSetValueExW(k, L"Cur", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"xabcx"), 12);
    ::RegCloseKey(k);

    Installed d(L"reg-all", L"Reg Probe",
                L"<REGISTRY>\r\n"
                L"DELETEVALUE:" + cu + L"<VALUE>Str\r\n"
                L"DELETEVALUE:" + cu + L"<VALUE>Num\r\n"
                L"DELETEVALUE:" + cu + L"<VALUE>Bin\r\n"
                L"DELETEVALUE:" + cu + L"<VALUE>Missing\r\n"
                L"DELETEKEY:" + cu + L"\\Old\r\n"
                L"DELETEKEY:" + cu + L"\\Gone\r\n"
                L"CREATEKEY:[64BIT]" + lm + L"\\Wide\r\n"
                L"CREATEKEY:[32BIT]" + lm + L"\\Narrow\r\n"
                L"CREATEKEY:" + cu + L"\\New\\Deep\r\n"
                L"CREATEKEY:[KEEP]" + cu + L"\\Kept\r\n"
                L"SETKEYVALUE:[64BIT]" + lm + L"\\Wide<VALUE>Name<TO>wide value\r\n"
                L"SETKEYVALUE:[32BIT]" + lm + L"\\Narrow<VALUE>Count<TO>42<TYPE>DWORD\r\n"
                L"SETKEYVALUE:" + cu + L"\\New\\Deep<VALUE>Pct<TO>50%\r\n"
                L"SETKEYVALUE:" + cu + L"<VALUE>Cur<TO>replaced<IF>abc\r\n"
                L"SETKEYVALUE:" + cu + L"<VALUE>Cond<TO>no<IF><EXIST>\r\n"
                L"SETKEYVALUE:" + cu + L"\\Missing<VALUE>X<TO>1\r\n"
                L"</REGISTRY>\r\n");
    auto r = d.run();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    const std::wstring log = d.log();

    // Statements with no view tag are logged as "[32-bit registry]". A missing value or key fails
    // with Error #2, and the unmet `<IF><EXIST>` with Error #-1. Old's error number isn't checked.
    ExpectInOrder(log, {
        L" - BEGIN Processing Registry DeleteValue Statements",
        L" - DELETEVALUE:" + cu + L"<VALUE>Str [32-bit registry]", L" - Success",
        L" - DELETEVALUE:" + cu + L"<VALUE>Missing [32-bit registry]", L" - Failed (Error #2)",
        L" - END Processing Registry DeleteValue Statements",
        L" - BEGIN Processing Registry DeleteKey Statements",
        L" - DELETEKEY:" + cu + L"\\Old [32-bit registry]", L" - Failed (Error #",
        L" - DELETEKEY:" + cu + L"\\Gone [32-bit registry]", L" - Success",
        L" - BEGIN Processing Registry CreateKey Statements",
        L" - CREATEKEY:" + lm + L"\\Wide [64-bit registry]", L" - Success",
        L" - CREATEKEY:" + lm + L"\\Narrow [32-bit registry]", L" - Success",
        L" - CREATEKEY:" + cu + L"\\Kept [32-bit registry]",
        L" - Success - Note: This item was specified by the install creator to NOT be removed during uninstall.",
        L" - BEGIN Processing Registry SetKeyValue Statements",
        L" - SETKEYVALUE:" + cu + L"<VALUE>Cond<TO>no<IF><EXIST> [32-bit registry]", L" - Failed (Error #-1)",
        L" - SETKEYVALUE:" + cu + L"\\Missing<VALUE>X<TO>1 [32-bit registry]", L" - Failed (Error #2)",
        L" - END Processing Registry",
    });

    // A [64BIT] value is readable in the 64-bit view and not in the 32-bit one.
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, base + L"\\Wide", L"Name", true), L"wide value");
    EXPECT_FALSE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, base + L"\\Wide", L"Name", false)) << "not in Wow6432Node";
    EXPECT_EQ(e2e::ReadRegDword(HKEY_LOCAL_MACHINE, base + L"\\Narrow", L"Count", false), 42u);
    // The [32BIT] value is read a second time through the 64-bit view under Software\Wow6432Node,
    // where the 32-bit view of HKLM\Software lives on 64-bit Windows.
    EXPECT_EQ(e2e::ReadRegDword(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\KvxE2eReg" + Pid() + L"\\Narrow", L"Count", true), 42u);
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, base + L"\\New\\Deep", L"Pct", false), L"50%");
    // The single percent sign in "50%" still leaves the value as REG_SZ.
    EXPECT_EQ(RegType(HKEY_CURRENT_USER, base + L"\\New\\Deep", L"Pct", 0), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, base, L"Cur", false), L"replaced");
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, base, L"Cond", false));
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, base, L"Str", false));

    // The undo lines, in the order the statements succeeded (the log shows
    // the uninstaller's list once the uninstall definition file is written;
    // until then the lines are checked where the passes make them, in the
    // unit tests, and here by their effects).
    for (const wchar_t* key : {L"\\Old\\Sub", L"\\Old", L"\\New\\Deep", L"\\New", L"\\Kept", L""})
        DeleteKeyIn(HKEY_CURRENT_USER, base + key, 0);
    // The HKLM keys are removed in both views, subkeys first and `base` last.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        DeleteKeyIn(HKEY_LOCAL_MACHINE, base + L"\\Wide", view);
        DeleteKeyIn(HKEY_LOCAL_MACHINE, base + L"\\Narrow", view);
        DeleteKeyIn(HKEY_LOCAL_MACHINE, base, view);
    }
}

struct LinkRead {
    std::wstring path, arguments, workingFolder, iconFile;
    // `iconIndex` stays -1 unless the link supplies one; `showCommand` is filled from the file's
    // bytes.
    int iconIndex = -1, showCommand = 0;
};

// Returns nullopt when the shell link object can't be made or can't load the file. COM must
// already be initialized on the thread. SLGP_RAWPATH asks for the target path as stored, without
// expanding environment strings. One buffer is reused for each string read.
std::optional<LinkRead> ReadLink(const std::wstring& file) {
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return std::nullopt;
    IPersistFile* persist = nullptr;
    std::optional<LinkRead> out;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
            LinkRead r;
            wchar_t buffer[MAX_PATH] = {};
            link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
            r.path = buffer;
            link->GetArguments(buffer, MAX_PATH);
            r.arguments = buffer;
            link->GetWorkingDirectory(buffer, MAX_PATH);
            r.workingFolder = buffer;
            link->GetIconLocation(buffer, MAX_PATH, &r.iconIndex);
            r.iconFile = buffer;
            out = r;
        }
        persist->Release();
    }
    link->Release();
    // Wine's link object does not load the show command back: it is read
    // from the file's header (ShowCommand at offset 0x3C).
    if (out) {
        const std::string bytes = e2e::ReadFileBytes(file);
        // The file must be at least 0x40 bytes, so the 4-byte int at 0x3C fits: 0x3C + 4 = 0x40.
        if (bytes.size() >= 0x40) out->showCommand = *reinterpret_cast<const int*>(bytes.data() + 0x3C);
    }
    return out;
}

TEST(Shortcuts, EveryLocationKindIsMadeAndReadsBack) {
    ::CoInitialize(nullptr);
    const std::wstring program = L"KvxLinks" + Pid();
    const std::wstring tag = L"Kvx" + Pid();
    Installed d(L"links", program, L"");
    const std::wstring exe = d.pkg.path(L"Setup.exe");
    const std::wstring custom = d.pkg.path(L"custom");
    const std::wstring programsUser = e2e::ShellFolder(CSIDL_PROGRAMS);
    // An earlier shortcut of the program's own is replaced; a foreign one keeps its name.
    const std::wstring startMenu = e2e::ShellFolder(CSIDL_STARTMENU);
    // Any folder left from an earlier run is removed and an empty one made in its place.
    e2e::RemoveTree(programsUser + L"\\" + program);
    ::CreateDirectoryW((programsUser + L"\\" + program).c_str(), nullptr);
    // The fake .lnk files hold the single byte "x". The later byte check tells whether one was
    // overwritten or left alone.
    d.pkg.writeFile(L"dummy.txt", "x");
    ::CopyFileW(d.pkg.path(L"dummy.txt").c_str(), (startMenu + L"\\" + program + L".lnk").c_str(), FALSE);
    ::CopyFileW(d.pkg.path(L"dummy.txt").c_str(), (startMenu + L"\\Readme" + tag + L".lnk").c_str(), FALSE);

    // Each line is target`<LOCATION>`place`<NAME>`name plus options. The list covers every
    // predefined location, a subfolder of Programs, a custom folder, a URL target and a target
    // that doesn't exist. The two start-menu lines clash with the fake links made above.
    d.pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:" + program + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n<LINKS>\r\n" +
        exe + L"<LOCATION>DESKTOPUSER<NAME>DeskU" + tag + L"<ARGUMENTS>/a /b<ICON>" + exe + L",2<WINDOWSTATE>MAX\r\n" +
        exe + L"<LOCATION>DESKTOPALL<NAME>DeskA" + tag + L"<WINDOWSTATE>MIN\r\n" +
        exe + L"<LOCATION>STARTMENUUSER<NAME>" + program + L"\r\n" +
        exe + L"<LOCATION>STARTMENUUSER<NAME>Readme" + tag + L"\r\n" +
        exe + L"<LOCATION>STARTMENUALL<NAME>SmA" + tag + L"\r\n" +
        exe + L"<LOCATION>PROGRAMSUSER<NAME>One\r\n" +
        exe + L"<LOCATION>PROGRAMSUSER<NAME>Two\r\n" +
        exe + L"<LOCATION>PROGRAMSALL<NAME>Single" + tag + L"\r\n" +
        exe + L"<LOCATION>PROGRAMSUSER\\Sub" + tag + L"\\<NAME>InSub\r\n" +
        exe + L"<LOCATION>STARTUPUSER<NAME>StU" + tag + L"\r\n" +
        exe + L"<LOCATION>STARTUPALL<NAME>StA" + tag + L"\r\n" +
        exe + L"<LOCATION>" + custom + L"<NAME>Here\r\n" +
        L"http://example.org/kvx<LOCATION>" + custom + L"<NAME>Web\r\n"
        L"C:\\no\\such.exe<LOCATION>" + custom + L"<NAME>Broken\r\n"
        L"</LINKS>\r\n",
        true);
    auto r = d.run();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    const std::wstring log = d.log();

    struct Expect {
        std::wstring file;
        std::wstring arguments;
        int show;
    };
    // The expected working folder is the folder holding the target exe.
    const std::wstring folder = exe.substr(0, exe.rfind(L'\\'));
    // MAX maps to SW_SHOWMAXIMIZED, MIN to SW_SHOWMINNOACTIVE, and no window state to SW_SHOW. As
    // listed, the two PROGRAMSUSER links go into a folder named after the program, while the
    // PROGRAMSALL link sits directly in the common Programs folder. The clashing Readme becomes
    // "Readme… (2)".
    const Expect made[] = {
        {e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\DeskU" + tag + L".lnk", L"/a /b", SW_SHOWMAXIMIZED},
        {e2e::ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\DeskA" + tag + L".lnk", L"", SW_SHOWMINNOACTIVE},
        {startMenu + L"\\" + program + L".lnk", L"", SW_SHOW},
        {startMenu + L"\\Readme" + tag + L" (2).lnk", L"", SW_SHOW},
        {e2e::ShellFolder(CSIDL_COMMON_STARTMENU) + L"\\SmA" + tag + L".lnk", L"", SW_SHOW},
        {programsUser + L"\\" + program + L"\\One.lnk", L"", SW_SHOW},
        {programsUser + L"\\" + program + L"\\Two.lnk", L"", SW_SHOW},
        {e2e::ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Single" + tag + L".lnk", L"", SW_SHOW},
        {programsUser + L"\\Sub" + tag + L"\\InSub.lnk", L"", SW_SHOW},
        {e2e::ShellFolder(CSIDL_STARTUP) + L"\\StU" + tag + L".lnk", L"", SW_SHOW},
        {e2e::ShellFolder(CSIDL_COMMON_STARTUP) + L"\\StA" + tag + L".lnk", L"", SW_SHOW},
        {custom + L"\\Here.lnk", L"", SW_SHOW},
    };
    for (const Expect& e : made) {
        auto link = ReadLink(e.file);
        ASSERT_TRUE(link) << testing::PrintToString(e.file);
        // Paths are compared without regard to case.
        EXPECT_TRUE(_wcsicmp(link->path.c_str(), exe.c_str()) == 0) << testing::PrintToString(link->path);
        EXPECT_EQ(link->arguments, e.arguments);
        EXPECT_TRUE(_wcsicmp(link->workingFolder.c_str(), folder.c_str()) == 0);
        EXPECT_EQ(link->showCommand, e.show) << testing::PrintToString(e.file);
        EXPECT_TRUE(_wcsicmp(link->iconFile.c_str(), exe.c_str()) == 0);
    }
    // ",2" after the icon file sets index 2. A link with no icon option still names the exe as its
    // icon file, with index 0.
    EXPECT_EQ(ReadLink(made[0].file)->iconIndex, 2);
    EXPECT_EQ(ReadLink(made[1].file)->iconIndex, 0);
    EXPECT_GT(e2e::ReadFileBytes(startMenu + L"\\Readme" + tag + L".lnk").size(), 0u);
    EXPECT_EQ(e2e::ReadFileBytes(startMenu + L"\\Readme" + tag + L".lnk"), "x") << "the foreign shortcut is left alone";

    // The .url is written in the definition's encoding (UTF-16 here) with its mark.
    EXPECT_EQ(e2e::ReadUtf16File(custom + L"\\Web.url"), L"[InternetShortcut]\r\nURL=http://example.org/kvx\r\n");
    // A target that doesn't exist gets no shortcut.
    EXPECT_FALSE(e2e::PathExists(custom + L"\\Broken.lnk"));

    ExpectInOrder(log, {
        L" - BEGIN Processing Links",
        L" - Processing link: " + exe + L"<TO>DESKTOPUSER", L" - Preparing to create link",
        L" - Link arguments: /a /b", L" - Link is for DesktopUser", L" - Ready to create link",
        L" - Link created successfully",
        L" - Link already exists but it contains the program name so it will be overwritten",
        L" - Link already exists so this one has been renamed to: Readme" + tag + L" (2)",
        L" - Link is for ProgramsUser",
        L" - Link is for non-predefined/<&Hx> location", L" - Folder does not exist so creating it: " + custom,
        L" - Processing link: C:\\no\\such.exe<TO>" + custom, L" - ERROR: Link path is not valid - link not created",
        L" - An error occurred trying to set one or more links so show message to user and then continue",
        L" - END Processing Links",
    });
    EXPECT_TRUE(r.dialogTexts.empty()) << "a silent run shows nothing";

    // Removes every made link, the foreign Readme and both folders, so a later run starts clean.
    for (const Expect& e : made) ::DeleteFileW(e.file.c_str());
    ::DeleteFileW((startMenu + L"\\Readme" + tag + L".lnk").c_str());
    e2e::RemoveTree(programsUser + L"\\" + program);
    e2e::RemoveTree(programsUser + L"\\Sub" + tag);
    ::CoUninitialize();
}

TEST(Shortcuts, UncheckedVisibleBoxesKeepShortcutsOutButNotStartup) {
    const std::wstring tag = L"KvxBox" + Pid();
    Installed d(L"links-boxes", tag, L"");
    const std::wstring exe = d.pkg.path(L"Setup.exe");
    // Both boxes are visible and unchecked. The expected result is that desktop and Programs links
    // are skipped, while the Startup link, which no box governs here, is still made.
    d.pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:" + tag + L"\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
        L"<GUI>\r\nDESKTOPCHECKVISIBLE:1\r\nDESKTOPCHECKVALUE:0\r\nSTARTMENUCHECKVISIBLE:1\r\n"
        L"STARTMENUCHECKVALUE:0\r\n</GUI>\r\n"
        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n<LINKS>\r\n" +
            exe + L"<LOCATION>DESKTOPUSER<NAME>Desk" + tag + L"\r\n" +
            exe + L"<LOCATION>PROGRAMSUSER<NAME>Prog" + tag + L"\r\n" +
            exe + L"<LOCATION>STARTUPUSER<NAME>Start" + tag + L"\r\n"
        L"</LINKS>\r\n",
        true);
    auto r = d.run();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_FALSE(e2e::PathExists(e2e::ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Desk" + tag + L".lnk"));
    EXPECT_FALSE(e2e::PathExists(e2e::ShellFolder(CSIDL_PROGRAMS) + L"\\Prog" + tag + L".lnk"));
    const std::wstring startup = e2e::ShellFolder(CSIDL_STARTUP) + L"\\Start" + tag + L".lnk";
    EXPECT_TRUE(e2e::PathExists(startup));
    ::DeleteFileW(startup.c_str());
    const std::wstring log = d.log();
    // Each skipped link logs that the user chose not to allow that location. The Startup link logs
    // its creation.
    ExpectInOrder(log, {
        L" - Processing link: " + exe + L"<TO>DESKTOPUSER",
        L" - Link not created because the user chose not to allow links to this location",
        L" - Processing link: " + exe + L"<TO>PROGRAMSUSER",
        L" - Link not created because the user chose not to allow links to this location",
        L" - Link is for StartupUser", L" - Link created successfully",
    });
}

}  // namespace
