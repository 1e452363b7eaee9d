// Installed versions: a setup finds the version already installed and
// refuses to duplicate it, is blocked by a newer one, upgrades an older one
// with the user's data carried over, and a patch applies to the installed
// program or ends with a failure code when there is nothing to patch.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "base/handles.h"
#include "fixture/gui.h"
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

bool EntryExists(const std::wstring& name) {
    return e2e::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey + name, L"UninstallString", false).has_value();
}

std::wstring ReportText(const Package& pkg) {
    const auto report = pkg.silentErrorReport();
    if (!report) return L"(no report)";
    std::wstring text;
    for (const std::wstring& line : *report) text += line + L"\n";
    return text;
}

// One product in several versions, each its own package folder; all install
// into one folder, as an upgrade of a real program does.
class Product {
public:
    explicit Product(const std::wstring& name)
        : name_(L"UpApp " + name + L" " + Unique()), valueKey_(L"Software\\KvxUpApp" + name + Unique()),
          folder_(L"C:\\kvxtests\\installed-" + name + L"-" + Unique()) {}
    ~Product() { ::SHDeleteKeyW(HKEY_CURRENT_USER, valueKey_.c_str()); }

    // A package of the product: version, type, keys for <PROGRAMINFO> and
    // the sections after it.  Every version carries app.exe and data.txt;
    // extra names further files.
    Package& Make(const std::wstring& version, const std::wstring& type, const std::wstring& programInfo,
                  const std::wstring& sections, const std::vector<std::wstring>& extra = {}) {
        packages_.push_back(std::make_unique<Package>(L"v" + version));
        Package& pkg = *packages_.back();
        pkg.writeFile(L"app.exe", "MZ version " + std::string(version.begin(), version.end()));
        pkg.writeFile(L"data.txt", "fresh data of " + std::string(version.begin(), version.end()));
        std::wstring install = L"\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n\\data.txt<TO><PROGRAMFOLDER>\\data.txt\r\n";
        for (const std::wstring& file : extra) {
            pkg.writeFile(file, "extra");
            install += L"\\" + file + L"<TO><PROGRAMFOLDER>\\" + file + L"\r\n";
        }
        pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + name_ + L"\r\nVERSION:" + version + L"\r\nTYPE:" + type + L"\r\n" +
                                programInfo + L"</PROGRAMINFO>\r\n<INSTALL>\r\n" + install + L"</INSTALL>\r\n" + sections,
                            true);
        return pkg;
    }

    std::wstring Silent() const { return L"/SILENT /D=\"" + folder_ + L"\""; }
    std::wstring Entry(const std::wstring& version) const { return name_ + L" " + version; }
    std::wstring Registry() const {
        return L"<REGISTRY>\r\nCREATEKEY:HKEY_CURRENT_USER\\" + valueKey_ + L"\r\nSETKEYVALUE:HKEY_CURRENT_USER\\" + valueKey_ + L"<VALUE>Setting<TO>default\r\n</REGISTRY>\r\n";
    }

    e2e::Snapshot Take() const {
        std::vector<std::wstring> folders = {L"C:\\kvxtests\\upgrade-watch"};
        ::CreateDirectoryW(folders[0].c_str(), nullptr);
        folders.push_back(folder_);
        for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) folders.push_back(e2e::ShellFolder(csidl));
        return e2e::TakeSnapshot(folders, {{HKEY_CURRENT_USER, valueKey_, false},
                                           {HKEY_LOCAL_MACHINE, kUninstallKey + Entry(L"1.0"), false},
                                           {HKEY_LOCAL_MACHINE, kUninstallKey + Entry(L"2.0"), false}});
    }

    const std::wstring& name() const { return name_; }
    const std::wstring& valueKey() const { return valueKey_; }
    const std::wstring& folder() const { return folder_; }

private:
    std::wstring name_, valueKey_, folder_;
    std::vector<std::unique_ptr<Package>> packages_;
};

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i) text += lines[i] + L"\n";
    return text;
}

TEST(InstalledVersions, TheSameVersionAgainEndsWith12AndAnotherVersionIsBlocked) {
    Product p(L"same");
    Package& v2 = p.Make(L"2.0", L"APPWITHUPGRADE", L"", L"");
    ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u);
    ASSERT_TRUE(EntryExists(p.Entry(L"2.0")));

    // The same version again: nothing installed twice, and the report says why.
    Package& again = p.Make(L"2.0", L"APPWITHUPGRADE", L"", L"");
    EXPECT_EQ(again.run(p.Silent()).exitCode, 12u);
    EXPECT_TRUE(Contains(ReportText(again), L"This appears to already have been installed on your computer."))
        << ReportText(again);
    // A diagnostic run of it writes its log and shows it, and neither stops
    // at the installed version nor offers to remove it.
    const auto diagnostic = again.run(L"/DIAG");
    EXPECT_EQ(diagnostic.exitCode, 0u);
    EXPECT_TRUE(diagnostic.dialogTexts.empty());
    EXPECT_TRUE(e2e::NotepadShowedAndClosed(L"Install Log-")) << "the diagnostic log is shown";
    EXPECT_TRUE(EntryExists(p.Entry(L"2.0")));

    // An older version over a newer one: text 98 and 36, unless the block is lifted.
    Package& older = p.Make(L"1.0", L"APPWITHUPGRADE", L"", L"");
    EXPECT_EQ(older.run(p.Silent()).exitCode, 36u);
    EXPECT_TRUE(Contains(ReportText(older), L"Another version of the software is already installed.")) << ReportText(older);
    EXPECT_TRUE(Contains(ReportText(older), p.Entry(L"2.0"))) << ReportText(older);
    EXPECT_FALSE(EntryExists(p.Entry(L"1.0")));
    const std::wstring beside = L"/SILENT /NOVERSBLOCK /D=\"" + p.folder() + L"-old\"";
    EXPECT_EQ(older.run(beside).exitCode, 0u);
    EXPECT_TRUE(EntryExists(p.Entry(L"1.0")));

    for (const wchar_t* version : {L"1.0", L"2.0"}) {
        EXPECT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, p.Entry(version), L"/AUTO").exitCode, 0u);
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    }
}

// The user's edited file and registry value survive the upgrade; the old
// version went through its own uninstaller; one entry is left; and removing
// the new version leaves the machine as it was before the first.
TEST(InstalledVersions, AnUpgradeCarriesTheUsersDataAndReplacesTheOldVersion) {
    Product p(L"upgrade");
    const e2e::Snapshot before = p.Take();
    Package& v1 = p.Make(L"1.0", L"APPWITHUPGRADE", L"", p.Registry(), {L"obsolete.txt"});
    ASSERT_EQ(v1.run(p.Silent()).exitCode, 0u);
    WriteText(p.folder() + L"\\data.txt", "the user's own work");
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, p.valueKey(), L"Setting", L"the user's choice"));

    Package& v2 = p.Make(L"2.0", L"APPWITHUPGRADE",
                         L"UPGRADETHIS:" + p.Entry(L"1.0") + L"\r\nUPGRADELEAVEOLDREGISTRY:1\r\n",
                         L"<UPGRADEFILES>\r\n<UPGRADEFOLDER>\\data.txt<TO><PROGRAMFOLDER>\\data.txt\r\n</UPGRADEFILES>\r\n",
                         {L"new.txt"});
    ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u) << ReportText(v2);
    const std::wstring log = e2e::ReadInstallLog(v2);
    EXPECT_TRUE(Contains(log, L" - The OLD version was removed")) << log;
    EXPECT_EQ(e2e::ReadFileBytes(p.folder() + L"\\data.txt"), "the user's own work");
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, p.valueKey(), L"Setting", false).value_or(L""), L"the user's choice");
    EXPECT_EQ(e2e::ReadFileBytes(p.folder() + L"\\app.exe"), "MZ version 2.0");
    EXPECT_TRUE(e2e::PathExists(p.folder() + L"\\new.txt"));
    EXPECT_FALSE(e2e::PathExists(p.folder() + L"\\obsolete.txt"));
    EXPECT_FALSE(EntryExists(p.Entry(L"1.0")));
    EXPECT_TRUE(EntryExists(p.Entry(L"2.0")));
    EXPECT_FALSE(e2e::PathExists(v2.tempFolder() + L"\\KVXUpgradeTemp"));

    ASSERT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(Joined(e2e::Differences(before, p.Take())), L"") << e2e::ReadUtf16File(v2.tempFolder() + L"\\KVXUninstallLog.txt") << log;
}

// A patch package for the installed program: it applies silently into the
// program's folder, records itself, refuses a second time, and its removal
// takes only what the patch added.  Without its program it ends with 25 and
// a report, never with success.
TEST(InstalledVersions, APatchAppliesToItsProgramAndNeverReportsSuccessWithoutOne) {
    Product p(L"patch");
    Package& v2 = p.Make(L"2.0", L"APPLICATION", L"", L"");
    const std::wstring patchName = p.name() + L" Fix";
    Package& patch = p.Make(L"1", L"PATCH", L"PATCHTHIS:" + p.Entry(L"2.0") + L"\r\nPATCHINFO:Fixes everything.\r\n", L"",
                            {L"fix.txt"});
    // The patch's own files only: app.exe and data.txt stay the program's.
    // A patch names itself in VERSION:.
    patch.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + p.name() + L"\r\nVERSION:" + patchName + L"\r\nTYPE:PATCH\r\nPATCHTHIS:" +
                              p.Entry(L"2.0") + L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\fix.txt<TO><PROGRAMFOLDER>\\fix.txt\r\n"
                              L"</INSTALL>\r\n",
                          true);

    const e2e::RunResult nothing = patch.run(L"/SILENT");
    EXPECT_EQ(nothing.exitCode, 25u);
    EXPECT_TRUE(Contains(ReportText(patch), L"Nothing found to update/patch.")) << ReportText(patch);

    ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u);
    const e2e::RunResult applied = patch.run(L"/SILENT");
    ASSERT_EQ(applied.exitCode, 0u) << ReportText(patch);
    EXPECT_TRUE(e2e::PathExists(p.folder() + L"\\fix.txt"));
    EXPECT_TRUE(Contains(e2e::ReadUtf16File(p.folder() + L"\\KVXun.dat"), L"/AUTO"));
    EXPECT_EQ(patch.run(L"/SILENT").exitCode, 24u);

    bool found = false;
    ASSERT_EQ(e2e::RunUninstallString(patch, HKEY_LOCAL_MACHINE, patchName, L"/AUTO", &found).exitCode, 0u);
    ASSERT_TRUE(found) << e2e::InstalledProgramsList(patch);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(p.folder() + L"\\fix.txt")) << e2e::ReadUtf16File(patch.tempFolder() + L"\\KVXUninstallLog.txt") << e2e::ReadInstallLog(patch);
    EXPECT_TRUE(e2e::PathExists(p.folder() + L"\\app.exe"));
    EXPECT_FALSE(e2e::PathExists(p.folder() + L"\\kvxpatch.dat")) << "a removed patch is not recorded as installed";
    EXPECT_TRUE(EntryExists(p.Entry(L"2.0")));
    ASSERT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(e2e::PathExists(p.folder()));
}

// Two patches of one program record one name in the program's
// installed-patches record, told apart by their versions: each removal
// takes its own patch and its own line and leaves the other patch
// installed and recorded, in whichever order; a removed patch applies
// again, and the program's removal leaves nothing behind.
TEST(InstalledVersions, TwoPatchesOfOneProgramAreEachRemovableOnTheirOwn) {
    Product p(L"twopatches");
    Package& v2 = p.Make(L"2.0", L"APPLICATION", L"", L"");
    const auto makePatch = [&p](const std::wstring& fix) -> Package& {
        Package& patch = p.Make(L"patch" + fix, L"PATCH", L"", L"", {L"fix" + fix + L".txt"});
        patch.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + p.name() + L"\r\nVERSION:" + p.name() + L" Fix " + fix +
                                  L"\r\nTYPE:PATCH\r\nPATCHTHIS:" + p.Entry(L"2.0") + L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                                  L"\\fix" + fix + L".txt<TO><PROGRAMFOLDER>\\fix" + fix + L".txt\r\n</INSTALL>\r\n",
                              true);
        return patch;
    };
    Package& a = makePatch(L"A");
    Package& b = makePatch(L"B");
    const auto fix = [&p](const wchar_t* which) { return e2e::PathExists(p.folder() + L"\\fix" + which + L".txt"); };
    // The patches recorded, by the version text of each line.
    const auto recorded = [&p]() {
        const std::wstring path = p.folder() + L"\\kvxpatch.dat";
        std::wstring text = e2e::ReadUtf16File(path);
        if (text.empty())
            for (const char c : e2e::ReadFileBytes(path)) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        std::wstring found;
        for (const wchar_t* which : {L"A", L"B"})
            if (Contains(text, p.name() + L" Fix " + which)) found += which;
        return found;
    };
    const auto remove = [&p](const Package& patch, const wchar_t* which) {
        bool found = false;
        EXPECT_EQ(e2e::RunUninstallString(patch, HKEY_LOCAL_MACHINE, p.name() + L" Fix " + which, L"/AUTO", &found)
                      .exitCode,
                  0u);
        EXPECT_TRUE(found) << e2e::InstalledProgramsList(patch);
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    };

    ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u);
    ASSERT_EQ(a.run(L"/SILENT").exitCode, 0u) << ReportText(a);
    ASSERT_EQ(b.run(L"/SILENT").exitCode, 0u) << ReportText(b);
    EXPECT_EQ(recorded(), L"AB");

    remove(a, L"A");
    EXPECT_FALSE(fix(L"A"));
    EXPECT_TRUE(fix(L"B"));
    EXPECT_TRUE(EntryExists(p.name() + L" Fix B"));
    EXPECT_EQ(recorded(), L"B") << "the other patch stays recorded";

    ASSERT_EQ(a.run(L"/SILENT").exitCode, 0u) << "applied again: " << ReportText(a);
    EXPECT_EQ(recorded(), L"AB");
    remove(b, L"B");
    EXPECT_FALSE(fix(L"B"));
    EXPECT_TRUE(fix(L"A"));
    EXPECT_EQ(recorded(), L"A") << "a removed patch is not recorded as installed";

    ASSERT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(EntryExists(p.name() + L" Fix A"));
    EXPECT_FALSE(e2e::PathExists(p.folder())) << e2e::ReadUtf16File(v2.tempFolder() + L"\\KVXUninstallLog.txt");
}

// A product with a program and patches of it: each patch installs its own
// file and records itself; the shared readers of what the program's
// records hold.
class PatchedProduct {
public:
    explicit PatchedProduct(const std::wstring& name) : p(name), program(p.Make(L"2.0", L"APPLICATION", L"", L"")) {}

    Package& MakePatch(const std::wstring& fix) {
        Package& patch = p.Make(L"patch" + fix, L"PATCH", L"", L"", {L"fix" + fix + L".txt"});
        patch.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + p.name() + L"\r\nVERSION:" + PatchEntry(fix) +
                                  L"\r\nTYPE:PATCH\r\nPATCHTHIS:" + p.Entry(L"2.0") + L"\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n"
                                  L"\\fix" + fix + L".txt<TO><PROGRAMFOLDER>\\fix" + fix + L".txt\r\n</INSTALL>\r\n",
                              true);
        return patch;
    }
    std::wstring PatchEntry(const std::wstring& fix) const { return p.name() + L" Fix " + fix; }
    std::wstring In(const std::wstring& name) const { return p.folder() + L"\\" + name; }
    std::wstring Record() const { return In(L"KVXun.dat"); }
    std::wstring Digest(const wchar_t* value = L"KVXSetupRecordDigest") const {
        return e2e::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey + p.Entry(L"2.0"), value, false).value_or(L"(none)");
    }
    // The uninstaller a patch's entry runs.
    std::wstring UninstallerOf(const std::wstring& fix) const {
        const std::wstring command =
            e2e::ReadRegString(HKEY_LOCAL_MACHINE, kUninstallKey + PatchEntry(fix), L"UninstallString", false).value_or(L"");
        return command.size() > 2 ? command.substr(1, command.find(L'"', 1) - 1) : L"";
    }
    e2e::RunResult RemovePatch(const Package& patch, const std::wstring& fix) const {
        bool found = false;
        const e2e::RunResult r = e2e::RunUninstallString(patch, HKEY_LOCAL_MACHINE, PatchEntry(fix), L"/AUTO", &found);
        EXPECT_TRUE(found) << e2e::InstalledProgramsList(patch);
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
        return r;
    }

    Product p;
    Package& program;
};

// A patch removed on its own takes its removal line out of its program's
// record, which is then byte for byte what it was before the patch, its
// attributes and its entry's digest too.  A removal killed right after the
// record was rewritten leaves a record its entry still vouches for, and run
// again it completes; the program's removal then leaves nothing.
TEST(InstalledVersions, ARemovedPatchLeavesItsProgramsRecordAsItWasBeforeThePatch) {
    PatchedProduct pp(L"patchline");
    const e2e::Snapshot before = pp.p.Take();
    ASSERT_EQ(pp.program.run(pp.p.Silent()).exitCode, 0u);
    const std::string original = e2e::ReadFileBytes(pp.Record());
    const DWORD attributes = ::GetFileAttributesW(pp.Record().c_str());
    const std::wstring digest = pp.Digest();
    ASSERT_FALSE(original.empty());
    ASSERT_NE(digest, L"(none)");
    const auto unchanged = [&](const char* when) {
        EXPECT_EQ(e2e::ReadFileBytes(pp.Record()), original) << when;
        EXPECT_EQ(::GetFileAttributesW(pp.Record().c_str()), attributes) << when;
        EXPECT_EQ(pp.Digest(), digest) << when;
        EXPECT_EQ(pp.Digest(L"KVXSetupRecordDigestNext"), L"(none)") << when;
        EXPECT_FALSE(e2e::PathExists(pp.Record() + L".kvxedit")) << when;
    };

    Package& a = pp.MakePatch(L"A");
    Package& b = pp.MakePatch(L"B");
    ASSERT_EQ(a.run(L"/SILENT").exitCode, 0u) << ReportText(a);
    ASSERT_EQ(b.run(L"/SILENT").exitCode, 0u) << ReportText(b);
    const std::wstring patched = e2e::ReadUtf16File(pp.Record());
    EXPECT_TRUE(Contains(patched, L" " + pp.In(L"KVXun1.dat") + L" /AUTO\r\n")) << patched;
    EXPECT_TRUE(Contains(patched, L" " + pp.In(L"KVXun2.dat") + L" /AUTO\r\n")) << patched;

    // The first patch goes: only its line leaves the record.
    EXPECT_EQ(pp.RemovePatch(a, L"A").exitCode, 0u);
    std::wstring left = e2e::ReadUtf16File(pp.Record());
    EXPECT_FALSE(Contains(left, pp.In(L"KVXun1.dat"))) << left;
    EXPECT_TRUE(Contains(left, L" " + pp.In(L"KVXun2.dat") + L" /AUTO\r\n")) << left;
    std::wstring expected = patched;
    const std::size_t line = expected.find(pp.In(L"KVXun1.dat"));
    ASSERT_NE(line, std::wstring::npos);
    const std::size_t start = expected.rfind(L"\r\n", line) + 2, end = expected.find(L"\r\n", line) + 2;
    expected.erase(start, end - start);
    EXPECT_EQ(left, expected) << "nothing else of the record changed";
    EXPECT_EQ(pp.Digest(L"KVXSetupRecordDigestNext"), L"(none)");

    // The second one goes: the record is what it was before the patches.
    EXPECT_EQ(pp.RemovePatch(b, L"B").exitCode, 0u);
    unchanged("after both patches went");
    EXPECT_FALSE(e2e::PathExists(pp.In(L"fixA.txt")));
    EXPECT_FALSE(e2e::PathExists(pp.In(L"fixB.txt")));

    // Applied again, its removal killed right after the record was
    // rewritten: the entry vouches for the rewritten record, and the
    // removal run again completes.
    ASSERT_EQ(a.run(L"/SILENT").exitCode, 0u) << ReportText(a);
    const std::wstring uninstaller = pp.UninstallerOf(L"A");
    ASSERT_FALSE(uninstaller.empty());
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\UninstallerFaults.exe").c_str(), uninstaller.c_str(), FALSE));
    ::SetEnvironmentVariableW(L"KVX_FAULT", L"kill:patchline");
    const e2e::RunResult cut = pp.RemovePatch(a, L"A");
    ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
    EXPECT_EQ(cut.exitCode, 1u) << "the removal was not stopped there";
    EXPECT_EQ(e2e::ReadFileBytes(pp.Record()), original);
    EXPECT_EQ(pp.Digest(L"KVXSetupRecordDigestNext"), digest) << "the entry vouches for the rewritten record";
    EXPECT_TRUE(e2e::PathExists(pp.In(L"KVXun1.dat"))) << "the patch's record is there to run the removal again";
    EXPECT_EQ(pp.RemovePatch(a, L"A").exitCode, 0u);
    unchanged("after the stopped removal ran again");
    EXPECT_FALSE(EntryExists(pp.PatchEntry(L"A")));

    ASSERT_EQ(e2e::RunUninstallString(pp.program, HKEY_LOCAL_MACHINE, pp.p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_EQ(Joined(e2e::Differences(before, pp.p.Take())), L"")
        << e2e::ReadUtf16File(pp.program.tempFolder() + L"\\KVXUninstallLog.txt");
}

// Setup.exe killed right after a patch appended its line to the program's
// installed-patches record (and changed the program's record): the next
// start takes both back byte for byte, the other patch's line and the
// entry's digest with them; the patch then applies again, and everything
// is removable.
TEST(InstalledVersions, APatchKilledAfterRecordingItselfIsTakenBackByTheNextStart) {
    PatchedProduct pp(L"patchkill");
    const e2e::Snapshot before = pp.p.Take();
    ASSERT_EQ(pp.program.run(pp.p.Silent()).exitCode, 0u);
    Package& a = pp.MakePatch(L"A");
    Package& b = pp.MakePatch(L"B");
    ASSERT_EQ(a.run(L"/SILENT").exitCode, 0u) << ReportText(a);
    const std::wstring patches = pp.In(L"kvxpatch.dat");
    const std::string patchesBefore = e2e::ReadFileBytes(patches), recordBefore = e2e::ReadFileBytes(pp.Record());
    const DWORD patchesAttributes = ::GetFileAttributesW(patches.c_str());
    const DWORD recordAttributes = ::GetFileAttributesW(pp.Record().c_str());
    const std::wstring digest = pp.Digest();
    ASSERT_FALSE(patchesBefore.empty());

    const std::wstring faulty = b.path(L"SetupFaults.exe");
    ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\SetupFaults.exe").c_str(), faulty.c_str(), FALSE));
    ::SetEnvironmentVariableW(L"KVX_FAULT", L"kill:phase:32");
    const e2e::RunResult cut = b.runProgram(faulty, L"/SILENT", b.folder());
    ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
    EXPECT_EQ(cut.exitCode, 1u) << "the run did not end there";
    EXPECT_NE(e2e::ReadFileBytes(patches), patchesBefore) << "killed after the patch recorded itself";
    EXPECT_NE(e2e::ReadFileBytes(pp.Record()), recordBefore);

    // The same package again, with the temporary folder that holds the
    // killed run's journal: it takes that run back first.  (Its own run
    // is made to fail at once, so that what is left to see is the rollback.)
    ::SetEnvironmentVariableW(L"KVX_FAULT", L"phase:1");
    EXPECT_EQ(b.runProgram(faulty, L"/SILENT", b.folder()).exitCode, 23u);
    ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
    EXPECT_TRUE(Contains(e2e::ReadInstallLog(b), L"The interrupted installation was rolled back")) << e2e::ReadInstallLog(b);
    EXPECT_EQ(e2e::ReadFileBytes(patches), patchesBefore);
    EXPECT_EQ(::GetFileAttributesW(patches.c_str()), patchesAttributes);
    EXPECT_EQ(e2e::ReadFileBytes(pp.Record()), recordBefore);
    EXPECT_EQ(::GetFileAttributesW(pp.Record().c_str()), recordAttributes);
    EXPECT_EQ(pp.Digest(), digest);
    EXPECT_FALSE(e2e::PathExists(pp.In(L"fixB.txt")));
    EXPECT_FALSE(EntryExists(pp.PatchEntry(L"B")));
    WIN32_FIND_DATAW found;
    HANDLE aside = ::FindFirstFileW((b.tempFolder() + L"\\KVXSetAside-*").c_str(), &found);
    EXPECT_EQ(aside, INVALID_HANDLE_VALUE) << "a copy kept for the rollback was left";
    if (aside != INVALID_HANDLE_VALUE) ::FindClose(aside);

    ASSERT_EQ(b.run(L"/SILENT").exitCode, 0u) << ReportText(b);
    EXPECT_TRUE(e2e::PathExists(pp.In(L"fixB.txt")));
    aside = ::FindFirstFileW((b.tempFolder() + L"\\KVXSetAside-*").c_str(), &found);
    EXPECT_EQ(aside, INVALID_HANDLE_VALUE) << "a completed run leaves no copy aside";
    if (aside != INVALID_HANDLE_VALUE) ::FindClose(aside);
    EXPECT_EQ(pp.RemovePatch(b, L"B").exitCode, 0u);
    EXPECT_EQ(e2e::ReadFileBytes(patches), patchesBefore);
    EXPECT_EQ(e2e::ReadFileBytes(pp.Record()), recordBefore);
    ASSERT_EQ(e2e::RunUninstallString(pp.program, HKEY_LOCAL_MACHINE, pp.p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(EntryExists(pp.PatchEntry(L"A")));
    EXPECT_EQ(Joined(e2e::Differences(before, pp.p.Take())), L"");
}

// Setup.exe killed while it carries the user's files into the temporary
// area (they move to another folder of the new version, so they cannot
// stay where they are): the next start puts every one of them back before
// it upgrades.
TEST(InstalledVersions, AnUpgradeKilledDuringTheCarryOverLosesNothing) {
    Product p(L"killed");
    Package& v1 = p.Make(L"1.0", L"APPWITHUPGRADE", L"", L"");
    ASSERT_EQ(v1.run(p.Silent()).exitCode, 0u);
    const int files = 1500;
    const std::wstring work = p.folder() + L"\\work";
    ::CreateDirectoryW(work.c_str(), nullptr);
    for (int i = 0; i < files; ++i) WriteText(work + L"\\doc" + std::to_wstring(i) + L".usr", "work " + std::to_string(i));

    Package& v2 = p.Make(L"2.0", L"APPWITHUPGRADE", L"UPGRADETHIS:" + p.Entry(L"1.0") + L"\r\n",
                         L"<UPGRADEFILES>\r\n<UPGRADEFOLDER>\\work\\*.usr<TO><PROGRAMFOLDER>\\documents\r\n</UPGRADEFILES>\r\n");
    std::wstring commandLine = L"\"" + v2.path(L"Setup.exe") + L"\" " + p.Silent();
    std::wstring environment = e2e::EnvironmentWithTemp(v2.tempFolder());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                                 environment.data(), v2.folder().c_str(), &si, &pi));
    const std::wstring halfway = v2.tempFolder() + L"\\KVXUpgradeTemp\\300.dat";
    bool killed = false;
    for (int waited = 0; waited < 60000 && !killed; ++waited) {
        if (e2e::PathExists(halfway)) killed = ::TerminateProcess(pi.hProcess, 1) != 0;
        else if (::WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ASSERT_TRUE(killed) << "the upgrade ended before it carried the files";

    const e2e::RunResult again = v2.run(p.Silent());
    EXPECT_EQ(again.exitCode, 0u) << ReportText(v2);
    const std::wstring log = e2e::ReadInstallLog(v2);
    EXPECT_TRUE(Contains(log, L"The interrupted installation was rolled back")) << log;
    int intact = 0;
    const std::wstring documents = p.folder() + L"\\documents";
    for (int i = 0; i < files; ++i)
        if (e2e::ReadFileBytes(documents + L"\\doc" + std::to_wstring(i) + L".usr") == "work " + std::to_string(i)) ++intact;
    EXPECT_EQ(intact, files);
    EXPECT_TRUE(EntryExists(p.Entry(L"2.0")));
    EXPECT_FALSE(EntryExists(p.Entry(L"1.0")));
    EXPECT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
}

// An upgrade into another folder killed at any point of carrying the user's
// files and removing the old version, or later, or failing after the old
// version is gone: the next start ends with the
// new version complete, the user's files in its folder, one entry, and
// nothing left in the old folder or the temporary area.  Before the old
// uninstaller runs the killed run goes back and is done again; after it
// there is no old version to go back to, so the files go forward.
TEST(InstalledVersions, AnUpgradeKilledAtAnyPointEndsWithTheNewVersionAndTheUsersFiles) {
    // Ten kills, and a failure after the old version is gone that the run
    // itself rolls back.
    const std::vector<std::wstring> points = {
        L"kill:upgrade:1", L"kill:upgrade:2", L"kill:upgrade:3", L"kill:upgrade:4", L"kill:upgrade:5",
        L"kill:upgrade:6", L"kill:upgrade:7", L"kill:upgrade:8", L"kill:upgrade:9", L"kill:phase:30", L"phase:24"};
    const int files = 4;
    for (std::size_t n = 0; n < points.size(); ++n) {
        const std::wstring& point = points[n];
        SCOPED_TRACE(testing::PrintToString(point));
        Product p(L"cut" + std::to_wstring(n));
        Package& v1 = p.Make(L"1.0", L"APPWITHUPGRADE", L"", p.Registry());
        ASSERT_EQ(v1.run(p.Silent()).exitCode, 0u);
        const std::wstring oldWork = p.folder() + L"\\work";
        ::CreateDirectoryW(oldWork.c_str(), nullptr);
        for (int i = 0; i < files; ++i) WriteText(oldWork + L"\\doc" + std::to_wstring(i) + L".usr", "work " + std::to_string(i));

        // The old registry part is left to the new version ("/NR"): the old
        // entry is the new run's to remove, and the old version's key the
        // new version's records take over.
        Package& v2 = p.Make(L"2.0", L"APPWITHUPGRADE",
                             L"UPGRADETHIS:" + p.Entry(L"1.0") + L"\r\nUPGRADELEAVEOLDREGISTRY:1\r\n",
                             L"<UPGRADEFILES>\r\n<UPGRADEFOLDER>\\work\\*.usr<TO><PROGRAMFOLDER>\\work\r\n</UPGRADEFILES>\r\n");
        const std::wstring newFolder = p.folder() + L"-new";
        const std::wstring arguments = L"/SILENT /D=\"" + newFolder + L"\"";
        const std::wstring faulty = v2.path(L"SetupFaults.exe");
        ASSERT_TRUE(::CopyFileW((e2e::TestProgramFolder() + L"\\SetupFaults.exe").c_str(), faulty.c_str(), FALSE));
        ::SetEnvironmentVariableW(L"KVX_FAULT", point.c_str());
        const e2e::RunResult cut = v2.runProgram(faulty, arguments, v2.folder());
        ::SetEnvironmentVariableW(L"KVX_FAULT", nullptr);
        EXPECT_EQ(cut.exitCode, point.starts_with(L"kill:") ? 1u : 28u) << "the run did not end there";
        // A failure says where the user's files wait and what finishes it.
        if (!point.starts_with(L"kill:")) {
            EXPECT_TRUE(Contains(ReportText(v2), L"Start this setup again to complete the installation")) << ReportText(v2);
        }
        // An old uninstaller the killed run started goes on to its end.
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());

        const e2e::RunResult again = v2.run(arguments);
        EXPECT_EQ(again.exitCode, 0u) << ReportText(v2) << e2e::ReadInstallLog(v2);
        int carried = 0, leftBehind = 0;
        for (int i = 0; i < files; ++i) {
            const std::wstring name = L"\\work\\doc" + std::to_wstring(i) + L".usr";
            if (e2e::ReadFileBytes(newFolder + name) == "work " + std::to_string(i)) ++carried;
            if (e2e::PathExists(p.folder() + name)) ++leftBehind;
        }
        EXPECT_EQ(carried, files) << e2e::ReadInstallLog(v2);
        EXPECT_EQ(leftBehind, 0);
        EXPECT_EQ(e2e::ReadFileBytes(newFolder + L"\\app.exe"), "MZ version 2.0");
        EXPECT_TRUE(EntryExists(p.Entry(L"2.0")));
        EXPECT_FALSE(EntryExists(p.Entry(L"1.0"))) << e2e::ReadInstallLog(v2);
        EXPECT_FALSE(e2e::PathExists(v2.tempFolder() + L"\\KVXUpgradeTemp")) << e2e::ReadInstallLog(v2);
        EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, p.valueKey(), L"Setting", false).has_value());
        EXPECT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
        EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, p.valueKey(), L"Setting", false).has_value())
            << "the old version's key went with the new version";
        for (int i = 0; i < files; ++i) ::DeleteFileW((newFolder + L"\\work\\doc" + std::to_wstring(i) + L".usr").c_str());
        ::RemoveDirectoryW((newFolder + L"\\work").c_str());
        ::RemoveDirectoryW(newFolder.c_str());
        if (HasFailure()) return;
    }
}

// Answers the next system message box with this title by the button with
// this caption; false when none came.
bool AnswerSystemBox(const std::wstring& title, const std::wstring& button) {
    for (int i = 0; i < 200; ++i) {
        if (HWND box = ::FindWindowW(L"#32770", title.c_str())) {
            if (HWND pressed = e2e::FindChildByCaption(box, button)) {
                e2e::Click(pressed);
                return true;
            }
        }
        ::Sleep(100);
    }
    return false;
}

// Answers the next system message box with this title by a key, as a
// person at the keyboard does; false when none came.
bool AnswerSystemBoxByKey(const std::wstring& title, WORD key) {
    for (int i = 0; i < 200; ++i) {
        if (HWND box = ::FindWindowW(L"#32770", title.c_str())) {
            e2e::Settle();
            e2e::PressKey(box, key);
            for (int j = 0; j < 50 && ::IsWindow(box) && ::IsWindowVisible(box); ++j) ::Sleep(100);
            return !::IsWindow(box) || !::IsWindowVisible(box);
        }
        ::Sleep(100);
    }
    return false;
}

// The same version started interactively: the offer to remove it first
// (pictured), Yes runs its uninstaller, and the wizard then installs anew.
TEST(InstalledVersions, TheOfferToRemoveTheSameVersionFirst) {
    Product p(L"offer");
    Package& v2 = p.Make(L"2.0", L"APPWITHUPGRADE", L"", L"");
    ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u);
    Package& again = p.Make(L"2.0", L"APPWITHUPGRADE", L"", L"");
    e2e::RunningSetup setup(again.path(L"Setup.exe"), L"/D=\"" + p.folder() + L"\"", again.folder(), again.tempFolder());
    HWND notice = setup.waitForWindow(L"Notice", std::chrono::seconds(60));
    ASSERT_NE(notice, nullptr);
    HWND yes = e2e::WaitForChild(notice, L"Yes");
    ASSERT_NE(yes, nullptr);
    e2e::Settle();
    e2e::Screenshot(L"installed-versions-offer-en");
    // With the keyboard: the offer's Yes by its access key, the
    // uninstaller's question and its report by Enter.
    const wchar_t yesKey = e2e::AccessKey(yes);
    ASSERT_NE(yesKey, 0);
    e2e::PressKey(notice, static_cast<WORD>(::VkKeyScanW(static_cast<wchar_t>(std::towlower(yesKey))) & 0xFF), true);
    // Its boxes carry the program's name, not a bare "Uninstall".
    EXPECT_TRUE(AnswerSystemBoxByKey(p.name(), VK_RETURN)) << "the old version's uninstaller asks first";
    EXPECT_TRUE(AnswerSystemBoxByKey(p.name(), VK_RETURN)) << "and says it removed it";
    // The splash comes back first; the wizard is the window with a Next.
    HWND wizard = nullptr, next = nullptr;
    for (int i = 0; i < 600 && next == nullptr; ++i) {
        for (HWND window : setup.windows())
            if ((next = e2e::FindChildByCaption(window, L"Next >")) != nullptr) wizard = window;
        if (next == nullptr) ::Sleep(100);
    }
    ASSERT_NE(next, nullptr) << "after the removal the wizard offers the installation";
    EXPECT_FALSE(EntryExists(p.Entry(L"2.0")));
    e2e::Settle();
    e2e::Click(next);
    HWND ok = e2e::WaitForChild(wizard, L"OK", std::chrono::seconds(60));
    ASSERT_NE(ok, nullptr);
    e2e::Click(ok);
    EXPECT_EQ(setup.waitForExit(), 0u);
    EXPECT_TRUE(EntryExists(p.Entry(L"2.0")));
    EXPECT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
}

// The patch dialog in English (applied with Next) and German (cancelled).
TEST(InstalledVersions, ThePatchDialogInEnglishAndGerman) {
    const struct {
        const wchar_t* language;
        const wchar_t* next;
        const wchar_t* cancel;
        const wchar_t* shot;
    } cases[] = {{L"", L"Next >", L"Cancel", L"en"}, {L"/LANGFORCE:GERMAN", L"Weiter >", L"Abbrechen", L"de"}};
    for (const auto& c : cases) {
        Product p(std::wstring(L"dialog") + c.shot);
        Package& v2 = p.Make(L"2.0", L"APPLICATION", L"", L"");
        ASSERT_EQ(v2.run(p.Silent()).exitCode, 0u);
        Package& patch = p.Make(L"1", L"PATCH", L"", L"", {L"fix.txt"});
        const std::wstring patchName = p.name() + L" Fix";
        patch.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + p.name() + L"\r\nVERSION:" + patchName +
                                  L"\r\nTYPE:PATCH\r\nPATCHTHIS:" + p.Entry(L"2.0") +
                                  L"\r\nPATCHINFO:Repairs the report printing and speeds up the start.\r\n</PROGRAMINFO>"
                                  L"\r\n<INSTALL>\r\n\\fix.txt<TO><PROGRAMFOLDER>\\fix.txt\r\n</INSTALL>\r\n",
                              true);
        e2e::RunningSetup setup(patch.path(L"Setup.exe"), c.language, patch.folder(), patch.tempFolder());
        HWND dialog = setup.waitForWindow(patchName, std::chrono::seconds(60));
        ASSERT_NE(dialog, nullptr) << c.shot;
        HWND next = e2e::WaitForChild(dialog, c.next);
        ASSERT_NE(next, nullptr) << c.shot;
        e2e::Settle();
        e2e::Screenshot(std::wstring(L"patch-dialog-") + c.shot);
        // The keyboard: it starts on Next, both buttons have their keys,
        // and Alt+F12 keeps the patch's log (opened at the end) as in the wizard.
        EXPECT_EQ(e2e::FocusedControl(dialog), next) << c.shot;
        HWND cancel = e2e::FindChildByCaption(dialog, c.cancel);
        ASSERT_NE(cancel, nullptr) << c.shot;
        EXPECT_NE(e2e::AccessKey(next), 0) << c.shot;
        const wchar_t cancelKey = e2e::AccessKey(cancel);
        ASSERT_NE(cancelKey, 0) << c.shot;
        if (*c.language == 0) {
            e2e::PressKey(dialog, VK_F12, true);
            EXPECT_TRUE(AnswerSystemBox(L"Information", L"OK")) << "Alt+F12 tells where the log will be";
            ASSERT_TRUE(e2e::WaitForKeyboard(dialog));
            e2e::PressKey(dialog, VK_RETURN);
            HWND done = setup.waitForWindow(L"Notice", std::chrono::seconds(60));
            ASSERT_NE(done, nullptr);
            e2e::Settle();
            e2e::Screenshot(L"patch-dialog-done-en");
            e2e::Click(e2e::WaitForChild(done, L"OK"));
            EXPECT_EQ(setup.waitForExit(), 0u);
            EXPECT_TRUE(e2e::PathExists(p.folder() + L"\\fix.txt"));
            EXPECT_TRUE(e2e::NotepadShowedAndClosed(L"KVXLastInstallLog-Patch")) << "the kept log is shown";
        } else {
            e2e::PressKey(dialog, static_cast<WORD>(::VkKeyScanW(static_cast<wchar_t>(std::towlower(cancelKey))) & 0xFF),
                          true);
            EXPECT_EQ(setup.waitForExit(), 22u);
            EXPECT_FALSE(e2e::PathExists(p.folder() + L"\\fix.txt"));
        }
        EXPECT_EQ(e2e::RunUninstallString(v2, HKEY_LOCAL_MACHINE, p.Entry(L"2.0"), L"/AUTO").exitCode, 0u);
        EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    }
}

}  // namespace
