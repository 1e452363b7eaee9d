// The registry passes against the real registry (Wine's, in the test
// prefix): what each statement writes, in which view, and the undo lines it
// leaves for the uninstaller.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/registry_statements.h"
#include "engine/registry.h"
#include "journal_test_support.h"
#include "session/session.h"

namespace {

using definition::RegistryStatement;
using engine::RegistryPass;
using Lines = std::vector<std::wstring>;

// Runs the engine's registry passes against a live registry and checks the keys and values they
// leave and the undo lines they journal. Each test works under a key in HKEY_CURRENT_USER\Software
// named with the process id. A test fills one statement list in the session, runs one pass, then
// takes the undo lines and clears the journal, so each check sees only the last pass. Small Win32
// helpers read, probe and delete keys separately from the engine. Teardown removes the test key
// from HKEY_CURRENT_USER and from both HKEY_LOCAL_MACHINE views. Is64BitWindows is true only when
// the process runs under WOW64.
bool Is64BitWindows() {
    BOOL wow = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow) && wow;
}

// type is always filled in. text is set only for REG_SZ and REG_EXPAND_SZ, and number only for
// REG_DWORD.
struct Raw {
    DWORD type = REG_NONE;
    std::wstring text;
    DWORD number = 0;
};
// Returns nothing when the key will not open or the value is missing, and also when the data is
// larger than the buffer, because the query then fails. Two bytes are held back from the
// zero-filled buffer, so string data without its own terminator still ends in a wide null.
std::optional<Raw> ReadRaw(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view) {
    HKEY k;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) return std::nullopt;
    BYTE data[1024] = {};
    DWORD size = sizeof data - 2, type = 0;
    LONG rc = ::RegQueryValueExW(k, name.c_str(), nullptr, &type, data, &size);
    ::RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    Raw raw;
    raw.type = type;
    if (type == REG_DWORD) raw.number = *reinterpret_cast<DWORD*>(data);
    if (type == REG_SZ || type == REG_EXPAND_SZ) raw.text = reinterpret_cast<wchar_t*>(data);
    return raw;
}

// Opening the key in the given view is the whole test of whether it exists.
bool KeyThere(HKEY root, const std::wstring& key, REGSAM view) {
    HKEY k;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS) return false;
    ::RegCloseKey(k);
    return true;
}

// Deletes depth-first. Enumeration keeps asking for index 0 because deleting one child moves the
// next child to that index, and it stops when nothing is left. RegDeleteKeyExW is then fetched
// from advapi32 so the now-empty key can be deleted in a chosen view.
void DeleteTree(HKEY root, const std::wstring& key, REGSAM view) {
    HKEY k;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | view, &k) != ERROR_SUCCESS) return;
    wchar_t name[256];
    for (;;) {
        DWORD size = 256;
        if (::RegEnumKeyExW(k, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        DeleteTree(root, key + L"\\" + name, view);
    }
    ::RegCloseKey(k);
    using Fn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
    auto del = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    del(root, key.c_str(), view, 0);
}

class RegistryStatements : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes out of each other's keys.
        base_ = L"Software\\KvxRegTest" + std::to_wstring(::GetCurrentProcessId());
        s.os.OsIs64Bit = Is64BitWindows();
        engine::SelectRegistryAccess(s, false);
    }
    void TearDown() override {
        // HKEY_CURRENT_USER is cleaned with no view flag, and HKEY_LOCAL_MACHINE in both views,
        // because the view test writes to each.
        DeleteTree(HKEY_CURRENT_USER, base_, 0);
        DeleteTree(HKEY_LOCAL_MACHINE, base_, KEY_WOW64_64KEY);
        DeleteTree(HKEY_LOCAL_MACHINE, base_, KEY_WOW64_32KEY);
    }
    // Returns the full path with the hive name, the form that statements and the expected undo
    // lines use.
    std::wstring Cu(const std::wstring& rest = L"") const {
        return L"HKEY_CURRENT_USER\\" + base_ + (rest.empty() ? L"" : L"\\" + rest);
    }
    static RegistryStatement Key(const std::wstring& key, int view = 0, bool keep = false) {
        RegistryStatement st;
        st.Key = key;
        st.View = view;
        st.Keep = keep;
        return st;
    }
    static RegistryStatement Value(const std::wstring& key, const std::wstring& name, const std::wstring& data = L"",
                                   const std::wstring& type = L"STRING") {
        RegistryStatement st = Key(key);
        st.ValueName = name;
        st.Data = data;
        st.Type = type;
        st.Text = L"SETKEYVALUE:" + key + L"<VALUE>" + name + L"<TO>" + data;
        return st;
    }
    void Run(RegistryPass pass) { engine::ProcessRegistryStatements(s, pass); }
    // Returns the RegistryUndo lines in journal order, then clears the journal so the next pass
    // starts empty.
    Lines TakeUndo() {
        Lines undo = journal_test::Listed(s.journal, journal::ChangeKind::RegistryUndo);
        s.journal.Clear();
        return undo;
    }
    // The keys are left in place, but the statement list and the undo lines of their creation are
    // cleared so they do not show up in later expectations.
    void Prepare(std::vector<RegistryStatement> createKeys) {
        s.items.CreateKeyStatements = std::move(createKeys);
        Run(RegistryPass::CreateKey);
        s.items.CreateKeyStatements.clear();
        TakeUndo();
    }

    session::Session s;
    std::wstring base_;
};

TEST_F(RegistryStatements, CreateKeyRecordsEveryNewLevelShallowestFirst) {
    // The first statement creates the base key and A and B, and records one DELETEKEY per new
    // level, shallowest first. With view 0 the test expects the [32BIT] marker.
    s.items.CreateKeyStatements = {Key(Cu(L"A\\B")), Key(Cu(L"A\\B"))};
    Run(RegistryPass::CreateKey);
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, base_ + L"\\A\\B", 0));
    // The second statement finds the key there and records nothing.
    EXPECT_EQ(TakeUndo(), (Lines{L"DELETEKEY:[32BIT]" + Cu(), L"DELETEKEY:[32BIT]" + Cu(L"A"),
                                 L"DELETEKEY:[32BIT]" + Cu(L"A\\B")}));
    s.items.CreateKeyStatements = {Key(Cu(L"Kept"), 0, true)};
    Run(RegistryPass::CreateKey);
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, base_ + L"\\Kept", 0));
    EXPECT_TRUE(TakeUndo().empty()) << "a [KEEP] statement leaves its change in place";
}

TEST_F(RegistryStatements, DeletingValuesRecordsTheirRestoringLines) {
    Prepare({Key(Cu())});
    HKEY k;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, base_.c_str(), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    ::RegSetValueExW(k, L"Str", 0, REG_SZ, reinterpret_cast<const BYTE*>(L" abc "), 12);
    const DWORD five = 5;
    ::RegSetValueExW(k, L"Num", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
    const BYTE bin[] = {1, 2, 0xAB};
    ::RegSetValueExW(k, L"Bin", 0, REG_BINARY, bin, 3);
    ::RegSetValueExW(k, L"Lines", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"a\r\nb"), 10);
    ::RegCloseKey(k);

    // Missing has no value, so it records nothing, and four undo lines are expected for five
    // statements.
    for (const wchar_t* name : {L"Str", L"Num", L"Bin", L"Lines", L"Missing"}) {
        RegistryStatement st = Key(Cu());
        st.ValueName = name;
        s.items.DeleteValueStatements.push_back(st);
    }
    // Only Num keeps a plain form. The outer blanks of Str and the line break in Lines would be
    // lost in a text line, so both are dumped as REG_SZ bytes, type 1, including the terminating
    // null: 20 00 61 00 62 00 63 00 20 00 00 00 for " abc ".
    Run(RegistryPass::DeleteValue);
    // Blanks a text line would lose bring the value back byte for byte too.
    EXPECT_EQ(TakeUndo(), (Lines{L"SETKEYVALUE:[32BIT]" + Cu() + L"<VALUE>Str<TO>200061006200630020000000<TYPE>HEX(1)",
                                 L"SETKEYVALUE:[32BIT]" + Cu() + L"<VALUE>Num<TO>5<TYPE>DWORD",
                                 // What no text line carries comes back byte for byte.
                                 L"SETKEYVALUE:[32BIT]" + Cu() + L"<VALUE>Bin<TO>0102AB<TYPE>HEX(3)",
                                 L"SETKEYVALUE:[32BIT]" + Cu() + L"<VALUE>Lines<TO>61000D000A0062000000<TYPE>HEX(1)"}));
    for (const wchar_t* name : {L"Str", L"Num", L"Bin", L"Lines"})
        EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, base_, name, 0));
}

TEST_F(RegistryStatements, SetKeyValueTypesAndUndoLines) {
    Prepare({Key(Cu())});
    RegistryStatement dword = Value(Cu(), L"Count", L"42", L"DWORD");
    RegistryStatement kept = Value(Cu(), L"Kept", L"k");
    kept.Keep = true;
    // Data with a %...% pair is expected to be written as REG_EXPAND_SZ, while the lone % in 50%
    // stays REG_SZ. The empty name sets the key's default value. The kept value, the BINARY value
    // and the value under the missing key record no undo line.
    s.items.SetKeyValueStatements = {Value(Cu(), L"Path", L"%SystemRoot%\\x"), Value(Cu(), L"Pct", L"50%"),
                                     dword, kept, Value(Cu(), L"", L"default"),
                                     Value(Cu(), L"Bad", L"1", L"BINARY"), Value(Cu(L"NoKey"), L"X", L"1")};
    Run(RegistryPass::SetKeyValue);
    auto path = ReadRaw(HKEY_CURRENT_USER, base_, L"Path", 0);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(path->text, L"%SystemRoot%\\x");
    auto pct = ReadRaw(HKEY_CURRENT_USER, base_, L"Pct", 0);
    ASSERT_TRUE(pct);
    EXPECT_EQ(pct->type, static_cast<DWORD>(REG_SZ));
    auto count = ReadRaw(HKEY_CURRENT_USER, base_, L"Count", 0);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(count->number, 42u);
    EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, base_, L"", 0)->text, L"default");
    EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, base_, L"Bad", 0)) << "an unknown type is not written";
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, base_ + L"\\NoKey", 0)) << "a value's key is never created";
    EXPECT_EQ(TakeUndo(), (Lines{L"DELETEVALUE:[32BIT]" + Cu() + L"<VALUE>Path", L"DELETEVALUE:[32BIT]" + Cu() + L"<VALUE>Pct",
                                 L"DELETEVALUE:[32BIT]" + Cu() + L"<VALUE>Count",
                                 L"DELETEVALUE:[32BIT]" + Cu() + L"<VALUE>"}));

    // Over values that exist, the undo line gives the old data back, typed as
    // the statement is.
    s.items.SetKeyValueStatements = {Value(Cu(), L"Count", L"7", L"DWORD"), Value(Cu(), L"Pct", L"60%")};
    Run(RegistryPass::SetKeyValue);
    EXPECT_EQ(TakeUndo(), (Lines{L"SETKEYVALUE:[32BIT]" + Cu() + L"<VALUE>Count<TO>42<TYPE>DWORD",
                                 L"SETKEYVALUE:[32BIT]" + Cu() + L"<VALUE>Pct<TO>50%"}));
}

TEST_F(RegistryStatements, ConditionsDecideWhetherAValueIsWritten) {
    // Cur is set to xabcx and its undo line is thrown away, so each case below starts from that
    // text.
    Prepare({Key(Cu())});
    s.items.SetKeyValueStatements = {Value(Cu(), L"Cur", L"xabcx")};
    Run(RegistryPass::SetKeyValue);
    TakeUndo();
    struct Case {
        const wchar_t* name;
        const wchar_t* condition;
        bool written;
    } cases[] = {
        {L"Cur", L"<NOTEXIST>", false}, {L"Missing1", L"<EXIST>", false}, {L"Cur", L"abc", true},
        {L"Missing2", L"<NOTEXIST>", true}, {L"Cur", L"zzz", false},
    };
    for (const Case& c : cases) {
        RegistryStatement st = Value(Cu(), c.name, L"new");
        st.Condition = c.condition;
        s.items.SetKeyValueStatements = {st};
        Run(RegistryPass::SetKeyValue);
        auto now = ReadRaw(HKEY_CURRENT_USER, base_, c.name, 0);
        EXPECT_EQ(now && now->text == L"new", c.written) << c.name << " " << testing::PrintToString(std::wstring(c.condition));
        // A written value adds exactly one undo line, and a skipped value adds none.
        EXPECT_EQ(TakeUndo().size(), c.written ? 1u : 0u);
        // Only the abc case writes Cur. Putting xabcx back makes the later zzz case test against
        // the original text rather than "new".
        if (c.written && std::wstring(c.name) == L"Cur") {
            s.items.SetKeyValueStatements = {Value(Cu(), L"Cur", L"xabcx")};
            Run(RegistryPass::SetKeyValue);
            TakeUndo();
        }
    }
}

TEST_F(RegistryStatements, DataComesFromTheNumberedLineOfAFile) {
    Prepare({Key(Cu())});
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"kvx-regdata-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    {
        std::ofstream out(std::filesystem::path(file), std::ios::binary);
        out << "\xEF\xBB\xBF" << "one\r\n  two \r\n3\r\n";
    }
    RegistryStatement fromFile = Value(Cu(), L"Line2", L"fallback");
    fromFile.DataFile = file;
    fromFile.DataLine = 2;
    RegistryStatement number = Value(Cu(), L"Line3", L"0", L"DWORD");
    number.DataFile = file;
    number.DataLine = 3;
    // When the data file is missing, the statement's own data is written instead.
    RegistryStatement missing = Value(Cu(), L"NoFile", L"stays");
    missing.DataFile = file + L".none";
    s.items.SetKeyValueStatements = {fromFile, number, missing};
    Run(RegistryPass::SetKeyValue);
    ::DeleteFileW(file.c_str());
    EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, base_, L"Line2", 0)->text, L"two");
    EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, base_, L"Line3", 0)->number, 3u);
    EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, base_, L"NoFile", 0)->text, L"stays");
}

TEST_F(RegistryStatements, DeleteKeyOnlyWhenItHasNoSubkeys) {
    // Parent has a subkey and is expected to stay, recording nothing. Empty is deleted and records
    // a CREATEKEY line.
    Prepare({Key(Cu(L"Parent\\Child")), Key(Cu(L"Empty"))});
    s.items.DeleteKeyStatements = {Key(Cu(L"Parent")), Key(Cu(L"Empty"))};
    Run(RegistryPass::DeleteKey);
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, base_ + L"\\Parent", 0));
    EXPECT_FALSE(KeyThere(HKEY_CURRENT_USER, base_ + L"\\Empty", 0));
    EXPECT_EQ(TakeUndo(), (Lines{L"CREATEKEY:[32BIT]" + Cu(L"Empty")}));
}

TEST_F(RegistryStatements, ViewMarkersChooseTheViewAndTheUndoMarker) {
    // Is64BitWindows checks WOW64, so this test runs only in a 32-bit process on 64-bit Windows.
    if (!s.os.OsIs64Bit) GTEST_SKIP() << "needs 64-bit Windows";
    const std::wstring lm = L"HKEY_LOCAL_MACHINE\\" + base_;
    s.items.CreateKeyStatements = {Key(lm + L"\\Wide", 64), Key(lm + L"\\Narrow", 32)};
    Run(RegistryPass::CreateKey);
    EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, base_ + L"\\Wide", KEY_WOW64_64KEY));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, base_ + L"\\Wide", KEY_WOW64_32KEY));
    EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, base_ + L"\\Narrow", KEY_WOW64_32KEY));
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, base_ + L"\\Narrow", KEY_WOW64_64KEY));
    // Each view has its own copy of the base key, so both copies are created and each records its
    // own DELETEKEY.
    EXPECT_EQ(TakeUndo(), (Lines{L"DELETEKEY:[64BIT]" + lm, L"DELETEKEY:[64BIT]" + lm + L"\\Wide",
                                 L"DELETEKEY:[32BIT]" + lm, L"DELETEKEY:[32BIT]" + lm + L"\\Narrow"}));

    // A key path without a hive name is below HKEY_LOCAL_MACHINE, kept as written.
    RegistryStatement plain = Value(base_ + L"\\Wide", L"V", L"1");
    plain.View = 64;
    s.items.SetKeyValueStatements = {plain};
    Run(RegistryPass::SetKeyValue);
    EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, base_ + L"\\Wide", L"V", KEY_WOW64_64KEY)->text, L"1");
    EXPECT_EQ(TakeUndo(), (Lines{L"DELETEVALUE:[64BIT]" + base_ + L"\\Wide<VALUE>V"}));

    // Wide has a value but no subkey, so it can be deleted.
    s.items.DeleteKeyStatements = {Key(lm + L"\\Wide", 64)};
    Run(RegistryPass::DeleteKey);
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, base_ + L"\\Wide", KEY_WOW64_64KEY));
    // The key's values come back with it: listed before the key, as the
    // uninstaller undoes from the last line to the first.
    EXPECT_EQ(TakeUndo(), (Lines{L"SETKEYVALUE:[64BIT]" + lm + L"\\Wide<VALUE>V<TO>1",
                                 L"CREATEKEY:[64BIT]" + lm + L"\\Wide"}));
}

// Deleting a value under HKEY_CLASSES_ROOT is expected to flag a shell update even though the key
// does not exist and no undo line is recorded.
TEST_F(RegistryStatements, ClassesRootStatementsAskForAShellUpdate) {
    s.items.DeleteValueStatements = {Key(L"HKEY_CLASSES_ROOT\\.kvxnone")};
    Run(RegistryPass::DeleteValue);
    EXPECT_TRUE(s.run.outcome.shellChanged);
    EXPECT_TRUE(TakeUndo().empty());
}

}  // namespace
