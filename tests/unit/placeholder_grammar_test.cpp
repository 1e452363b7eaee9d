// Stage 1 of the placeholders over single lines, with the running system
// replaced by tables.
#include <gtest/gtest.h>

#include "placeholder_fake_values.h"

namespace {

using definition::ReplaceStageOneInLine;
using namespace placeholder_test;

struct LineCase {
    const wchar_t* line;
    const wchar_t* expected;
};

// needsAdmin is discarded, because these tests look only at the replaced text.
std::wstring Replace(const std::wstring& line, FakeValues& values,
                     const PlaceholderInputs& inputs = StandardInputs()) {
    bool needsAdmin = false;
    return ReplaceStageOneInLine(line, false, inputs, values, needsAdmin);
}

TEST(PlaceholderLine, FoldersDatesAndAccountsIgnoreCaseAndReplaceEveryOccurrence) {
    // Each case gets fresh FakeValues, so a call counted in one case cannot carry into the next.
    const LineCase cases[] = {
        {L"<WINDOWSFOLDER>\\notepad.exe", L"C:\\WINDOWS\\notepad.exe"},
        {L"<windowsfolder>\\a;<WindowsFolder>\\b", L"C:\\WINDOWS\\a;C:\\WINDOWS\\b"},
        {L"<SYSTEMFOLDER>\\x.dll", L"C:\\WINDOWS\\system32\\x.dll"},
        {L"<SETUPFOLDER>\\readme.txt", L"D:\\Pkg\\readme.txt"},
        {L"<TEMPFOLDER>\\a.tmp <tempfolder>", L"C:\\Temp\\a.tmp C:\\Temp"},
        {L"<TEMPFOLDERDESIGNATED>\\a <TempFolderDesignated>\\b",
         L"C:\\Temp\\KVXTF1-1\\a C:\\Temp\\KVXTF1-1\\b"},
        {L"Log <FUNCTION:DATE>.txt", L"Log 7.3.2024.txt"},
        {L"<FUNCTION:DATESTD>_<function:datestd>", L"2024-03-07_2024-03-07"},
        {L"at <FUNCTION:TIME>", L"at 9:05 AM"},
        {L"<FUNCTION:TIMESTD>", L"09:05:02"},
        {L"<Function:TimeStd2>", L"09.05.02"},
        {L"<FUNCTION:DATESTD> <FUNCTION:TIMESTD>", L"2024-03-07 09:05:02"},
        {L"<CURRENTUSER>|<currentuser>", L"HOST\\Admin|HOST\\Admin"},
        {L"<LOUSER>", L"HOST\\Ann"},
        // Stage-2 placeholders and look-alikes stay for later.
        {L"<PROGRAMFOLDER>\\app.exe", L"<PROGRAMFOLDER>\\app.exe"},
        {L"<SYSTEMFOLDER64BIT>\\x.dll", L"<SYSTEMFOLDER64BIT>\\x.dll"},
        {L"<UPGRADEFOLDER>\\data", L"<UPGRADEFOLDER>\\data"},
        {L"no placeholder at all", L"no placeholder at all"},
    };
    for (const LineCase& c : cases) {
        FakeValues values;
        EXPECT_EQ(Replace(c.line, values), c.expected) << c.line;
    }
}

// TEMPFOLDER alone must not ask for the designated folder. Two uses on one line ask only once, so
// the count stays at one.
TEST(PlaceholderLine, DesignatedTempFolderIsAskedForOnlyWhenUsed) {
    FakeValues values;
    Replace(L"<TEMPFOLDER>\\x", values);
    EXPECT_EQ(values.designatedCalls, 0);
    Replace(L"<TEMPFOLDERDESIGNATED>\\a;<TEMPFOLDERDESIGNATED>\\b", values);
    EXPECT_EQ(values.designatedCalls, 1);

    // An empty answer means no folder, and each use becomes <FOLDERNOTFOUND>.
    values.designated.clear();  // no folder could be made
    EXPECT_EQ(Replace(L"<TEMPFOLDERDESIGNATED>\\a", values), L"<FOLDERNOTFOUND>\\a");
}

// Candidates are the base folder plus "KVXTF1-" and n, tried from n = 1 upward. The first name the
// predicate does not report as taken wins: 1, 2 and 4 are taken, so 3 comes back.
TEST(PlaceholderLine, DesignatedTempCandidateIsTheFirstFreeNumber) {
    const std::set<std::wstring> taken{L"C:\\T\\KVXTF1-1", L"C:\\T\\KVXTF1-2", L"C:\\T\\KVXTF1-4"};
    EXPECT_EQ(definition::DesignatedTempCandidate(
                  L"C:\\T", [&](const std::wstring& f) { return taken.count(f) > 0; }),
              L"C:\\T\\KVXTF1-3");
    // When every name is taken, it gives up after 3000 tries and returns an empty string.
    int asked = 0;
    EXPECT_EQ(definition::DesignatedTempCandidate(L"C:\\T",
                                                  [&](const std::wstring&) {
                                                      ++asked;
                                                      return true;
                                                  }),
              L"");
    EXPECT_EQ(asked, 3000);  // the search stops instead of running on
}

// The drive comes from WindowsFolder. At the end of the line, or followed only by blanks, it gives
// "C:\". Before a backslash it gives "C:", so the separator is not doubled.
TEST(PlaceholderLine, RootDriveIsTheRootFolderOnlyAtTheEndOfTheLine) {
    const LineCase cases[] = {
        {L"<ROOTDRIVE>", L"C:\\"},
        {L"INITIALBASEPATH:<ROOTDRIVE>", L"INITIALBASEPATH:C:\\"},
        {L"<ROOTDRIVE>\\Data\\x.txt", L"C:\\Data\\x.txt"},
        {L"<rootdrive>\\a;<RootDrive>", L"C:\\a;C:\\"},
        // Blanks after it are no path: still the root folder.
        {L"<ROOTDRIVE>  ", L"C:\\  "},
    };
    for (const LineCase& c : cases) {
        FakeValues values;
        EXPECT_EQ(Replace(c.line, values), c.expected) << c.line;
    }
    FakeValues values;
    // A Windows folder on D: moves the root drive with it.
    PlaceholderInputs onD = StandardInputs();
    onD.WindowsFolder = L"D:\\WINNT";
    EXPECT_EQ(Replace(L"<ROOTDRIVE>\\x", values, onD), L"D:\\x");
}

// Keys and value names are stored upper-cased to match the fake's lookup. Data under SOFTWARE\ACME
// holds one value that is empty, one that is itself a REGVAL reference, and one that mixes "%%"
// and a lone "%" with real variables.
FakeValues WithRegistry() {
    FakeValues values;
    values.registry[{RegistryRoot::LocalMachine, L"SOFTWARE\\ACME", L"INSTALLDIR"}] = L"C:\\Acme";
    values.registry[{RegistryRoot::CurrentUser, L"SOFTWARE\\ACME", L"DATA"}] = L"%APPDATA%\\Acme";
    values.registry[{RegistryRoot::ClassesRoot, L".TXT", L""}] = L"txtfile";
    values.registry[{RegistryRoot::Users, L".DEFAULT\\ENV", L"TEMP"}] = L"C:\\DefTemp";
    values.registry[{RegistryRoot::LocalMachine, L"SOFTWARE\\ACME", L"EMPTY"}] = L"";
    values.registry[{RegistryRoot::LocalMachine, L"SOFTWARE\\ACME", L"LOOP"}] =
        L"<REGVAL:SOFTWARE\\Acme\\Loop>";
    values.registry[{RegistryRoot::LocalMachine, L"SOFTWARE\\ACME", L"TWOVARS"}] =
        L"%SystemRoot%;%%;%TEMP%;50%";
    // Environment names are upper-cased. APPDATA feeds the CurrentUser value's "%APPDATA%".
    values.environment[L"APPDATA"] = L"C:\\Users\\Ann\\AppData\\Roaming";
    values.environment[L"SYSTEMROOT"] = L"C:\\WINDOWS";
    values.environment[L"TEMP"] = L"C:\\Temp";
    return values;
}

TEST(PlaceholderLine, RegistryValuesWithAndWithoutFallback) {
    const LineCase cases[] = {
        {L"<REGVAL:HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\InstallDir>\\bin", L"C:\\Acme\\bin"},
        {L"<regval:hkey_local_machine\\Software\\ACME\\installdir>", L"C:\\Acme"},
        // Without a root name the whole reference lies under HKEY_LOCAL_MACHINE.
        {L"<REGVAL:SOFTWARE\\Acme\\InstallDir>", L"C:\\Acme"},
        {L"<REGVAL:HKEY_CLASSES_ROOT\\.txt\\>", L"txtfile"},
        {L"<REGVAL:HKEY_USERS\\.DEFAULT\\Env\\TEMP>", L"C:\\DefTemp"},
        // A "%name%" in the data is expanded by the environment step.
        {L"<REGVAL:HKEY_CURRENT_USER\\Software\\Acme\\Data>\\x",
         L"C:\\Users\\Ann\\AppData\\Roaming\\Acme\\x"},
        {L"<REGVAL:SOFTWARE\\Acme\\TwoVars>", L"C:\\WINDOWS;%%;C:\\Temp;50%"},
        // Nothing read: the fall-back after the bar, else <FOLDERNOTFOUND>.
        {L"<REGVAL:SOFTWARE\\Acme\\Missing>\\x", L"<FOLDERNOTFOUND>\\x"},
        {L"<REGVAL:SOFTWARE\\Acme\\Missing|C:\\Default>\\x", L"C:\\Default\\x"},
        {L"<REGVAL:SOFTWARE\\Acme\\Empty|fallback>", L"fallback"},
        {L"<REGVAL:SOFTWARE\\Acme\\InstallDir|C:\\Default>", L"C:\\Acme"},
        {L"<REGVAL:SOFTWARE\\Acme\\Missing|>", L""},
        {L"<REGVAL:SOFTWARE\\Acme\\InstallDir>;<REGVAL:SOFTWARE\\Acme\\Missing|none>",
         L"C:\\Acme;none"},
        // Data that names a registry value is not read a second time.
        {L"<REGVAL:SOFTWARE\\Acme\\Loop>", L"<REGVAL:SOFTWARE\\Acme\\Loop>"},
        // An unfinished reference stays as written.
        {L"<REGVAL:SOFTWARE\\Acme\\InstallDir", L"<REGVAL:SOFTWARE\\Acme\\InstallDir"},
    };
    // Each case reads from a fresh copy of the tables.
    for (const LineCase& c : cases) {
        FakeValues values = WithRegistry();
        EXPECT_EQ(Replace(c.line, values), c.expected) << c.line;
    }
}

// The last backslash separates the value name from the key. A known root prefix is removed and
// mapped; without one, the root is LocalMachine and the key is kept whole. Spaces stay, and the
// case passes through as written.
TEST(PlaceholderLine, RegistryReferenceSplitsRootKeyAndValueName) {
    FakeValues values = WithRegistry();
    Replace(L"<REGVAL:HKEY_CURRENT_USER\\Software\\A B\\Value Name|x>"
            L"<REGVAL:Software\\NoRoot\\V><REGVAL:HKEY_USERS\\S-1\\Env\\Path>",
            values);
    const std::vector<RegistryRead> expected{
        {RegistryRoot::CurrentUser, L"Software\\A B", L"Value Name"},
        {RegistryRoot::LocalMachine, L"Software\\NoRoot", L"V"},
        {RegistryRoot::Users, L"S-1\\Env", L"Path"},
    };
    // Reads appear in the order their references stand on the line, one per reference.
    EXPECT_EQ(values.registryReads, expected);
}

// The "<%name%>" and "<&H%name%>" forms expand the same way. An unset variable gives
// <FOLDERNOTFOUND>. A value that looks like a placeholder is left as written, and an unclosed form
// stays as typed.
TEST(PlaceholderLine, EnvironmentVariablesInBothForms) {
    const LineCase cases[] = {
        {L"<%APPDATA%>\\Acme", L"C:\\Users\\Ann\\AppData\\Roaming\\Acme"},
        {L"<%appdata%>\\a;<%APPDATA%>\\b",
         L"C:\\Users\\Ann\\AppData\\Roaming\\a;C:\\Users\\Ann\\AppData\\Roaming\\b"},
        {L"<&H%APPDATA%>\\Acme", L"C:\\Users\\Ann\\AppData\\Roaming\\Acme"},
        {L"<&H%TEMP%> <%TEMP%>", L"C:\\Temp C:\\Temp"},
        {L"<%NOSUCHVAR%>\\x", L"<FOLDERNOTFOUND>\\x"},
        {L"<&H%NOSUCHVAR%>\\x", L"<FOLDERNOTFOUND>\\x"},
        // A value that itself looks like a placeholder is not expanded again.
        {L"<%SELF%>", L"<%SELF%>"},
        {L"<%APPDATA", L"<%APPDATA"},
    };
    for (const LineCase& c : cases) {
        FakeValues values = WithRegistry();
        // SELF is set here, after WithRegistry, so that case finds its value.
        values.environment[L"SELF"] = L"<%SELF%>";
        EXPECT_EQ(Replace(c.line, values), c.expected) << c.line;
    }
}

// With OsMajor 5, PUBLIC is answered from ALLUSERSPROFILE.
TEST(PlaceholderLine, PublicIsTheAllUsersProfileBeforeVista) {
    FakeValues values;
    values.environment[L"ALLUSERSPROFILE"] = L"C:\\Documents and Settings\\All Users";
    PlaceholderInputs xp = StandardInputs();
    xp.OsMajor = 5;
    EXPECT_EQ(Replace(L"<%PUBLIC%>\\Acme", values, xp), L"C:\\Documents and Settings\\All Users\\Acme");
    EXPECT_EQ(Replace(L"<%public%>", values, xp), L"C:\\Documents and Settings\\All Users");
    // From Vista on PUBLIC stands for itself.
    EXPECT_EQ(Replace(L"<%PUBLIC%>\\Acme", values), L"<FOLDERNOTFOUND>\\Acme");
    // If PUBLIC is set, it wins even before Vista. With neither variable set, the result is
    // <FOLDERNOTFOUND>.
    values.environment[L"PUBLIC"] = L"C:\\Users\\Public";
    EXPECT_EQ(Replace(L"<%PUBLIC%>", values, xp), L"C:\\Users\\Public");
    values.environment.clear();
    EXPECT_EQ(Replace(L"<%PUBLIC%>", values, xp), L"<FOLDERNOTFOUND>");
}

}  // namespace
