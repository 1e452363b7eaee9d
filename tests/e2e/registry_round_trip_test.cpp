// Registry statements of every kind, installed and then undone by the
// uninstaller: the keys they touched, in both views, read back exactly as
// they were before the installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/handles.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"

namespace {

using e2e::Package;

std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

using DeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

// Deletes `key` and everything below it in the given view, depth first. The inner block closes `k`
// before the key itself is deleted. All child names are collected before any recursion, so
// deleting a subkey never shifts the indexes the enumeration is still walking. A key that can't be
// opened is left alone and nothing is deleted.
void DeleteTree(HKEY root, const std::wstring& key, REGSAM view) {
    {
        base::RegKey k;
        if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, k.put()) != ERROR_SUCCESS) return;
        std::vector<std::wstring> children;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // The size is in characters and is reset on each pass. On return it holds the name's
            // length without the terminator, so `emplace_back(name, size)` copies the exact name.
            // A name that doesn't fit in 256 characters ends the enumeration.
            DWORD size = 256;
            if (::RegEnumKeyExW(k.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            children.emplace_back(name, size);
        }
        for (const std::wstring& child : children) DeleteTree(root, key + L"\\" + child, view);
    }
    // `RegDeleteKeyExW` is looked up at run time in advapi32 and called with the same view flag.
    // It removes only a key that has no subkeys, which is why the children go first.
    auto deleteKeyEx = reinterpret_cast<DeleteKeyExFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    deleteKeyEx(root, key.c_str(), view, 0);
}

// Two uppercase hex digits per byte, high nibble first. For example, {0x01, 0x02, 0xAB, 0x00,
// 0xFF} becomes "0102AB00FF", and a size of 0 gives an empty string.
std::wstring Hex(const BYTE* bytes, DWORD size) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring out;
    for (DWORD i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

// Every key below `path` as "label\key\" and every value as
// "label\key\:name=type:bytes".
void Walk(HKEY root, const std::wstring& path, REGSAM view, const std::wstring& label,
          std::vector<std::wstring>& lines) {
    base::RegKey key;
    // A key that can't be opened adds no line at all. So a key that is missing both before and
    // after leaves the two snapshots equal.
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.put()) != ERROR_SUCCESS) return;
    lines.push_back(label + L"\\");
    // The longest value name is counted in characters without its terminator, and the longest data
    // in bytes. The +2 gives room for a terminator. If the query fails, both counts stay 0 and
    // each buffer is 2 long.
    DWORD longestName = 0, longestData = 0;
    ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                       &longestData, nullptr, nullptr);
    std::vector<wchar_t> name(longestName + 2);
    std::vector<BYTE> data(longestData + 2);
    for (DWORD i = 0;; ++i) {
        // `RegEnumValueW` overwrites all three with the real lengths and type, so they are reset
        // to the buffer sizes before each call.
        DWORD nameLength = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
        if (::RegEnumValueW(key.get(), i, name.data(), &nameLength, nullptr, &type, data.data(), &size) !=
            ERROR_SUCCESS)
            break;
        // For example, under label "64:HKCU" a REG_DWORD (4) value Num holding 5 gives
        // "64:HKCU\:Num=4:05000000", because the DWORD's bytes come little-endian.
        lines.push_back(label + L"\\:" + std::wstring(name.data(), nameLength) + L"=" + std::to_wstring(type) + L":" +
                        Hex(data.data(), size));
    }
    std::vector<std::wstring> children;
    wchar_t child[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (::RegEnumKeyExW(key.get(), i, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(child, size);
    }
    // Subkeys recurse with both the registry path and the label extended by the child's name.
    // Their lines therefore nest under the parent's label.
    for (const std::wstring& c : children) Walk(root, path + L"\\" + c, view, label + L"\\" + c, lines);
}

// The keys below `base` in HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, both
// views, one line per key and value in a fixed order.
std::wstring Snapshot(const std::wstring& base) {
    std::vector<std::wstring> lines;
    // Each root is read in both views and tagged "64:" or "32:", so a change left behind in either
    // view shows up in the text.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        const std::wstring tag = view == KEY_WOW64_64KEY ? L"64:" : L"32:";
        Walk(HKEY_CURRENT_USER, base, view, tag + L"HKCU", lines);
        Walk(HKEY_LOCAL_MACHINE, base, view, tag + L"HKLM", lines);
    }
    // Sorting makes the text depend only on what the keys contain, not on the order the registry
    // enumerates them. That is what lets two snapshots be compared as strings.
    std::sort(lines.begin(), lines.end());
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\n";
    return text;
}

// Creates the key and any missing parents in `view`. If creation fails, the fatal assertion
// returns from this helper only. A null `name` creates just the key. The result of the value write
// isn't checked.
void Set(HKEY root, const std::wstring& key, REGSAM view, const wchar_t* name, DWORD type, const void* data,
         DWORD size) {
    base::RegKey k;
    ASSERT_EQ(::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, k.put(), nullptr),
              ERROR_SUCCESS);
    if (name) ::RegSetValueExW(k.get(), name, 0, type, static_cast<const BYTE*>(data), size);
}
void SetText(HKEY root, const std::wstring& key, REGSAM view, const wchar_t* name, DWORD type, const wchar_t* text) {
    // The byte count includes the terminating null. For example, "abc" gives (3 + 1) * 2 = 8
    // bytes.
    Set(root, key, view, name, type, text, static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

// Opens the key in the default view. Returns REG_NONE if the key can't be opened; otherwise it
// returns whatever type the query reports, starting from REG_NONE. The test treats REG_NONE as
// "absent".
DWORD TypeOf(HKEY root, const std::wstring& key, const std::wstring& name) {
    base::RegKey k;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return REG_NONE;
    DWORD type = REG_NONE;
    ::RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, nullptr, nullptr);
    return type;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    base::RegKey k;
    return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, k.put()) == ERROR_SUCCESS;
}

TEST(RegistryRoundTrip, EveryStatementKindIsUndoneToTheExactEarlierState) {
    // The process id in each key name keeps two test processes from sharing keys.
    const std::wstring base = L"Software\\KvxRtReg" + Pid();
    const std::wstring keepBase = L"Software\\KvxRtKeep" + Pid();
    const std::wstring cu = L"HKEY_CURRENT_USER\\" + base;
    const std::wstring lm = L"HKEY_LOCAL_MACHINE\\" + base;
    const DWORD five = 5, seven = 7;
    const BYTE bin[] = {0x01, 0x02, 0xAB, 0x00, 0xFF};
    const BYTE one = 0x05;
    // Each seeded value is there for a statement below to delete, overwrite or test. Cur holds
    // "xabcx" for the `<IF>abc` condition.
    SetText(HKEY_CURRENT_USER, base, 0, L"Str", REG_SZ, L"abc");
    Set(HKEY_CURRENT_USER, base, 0, L"Num", REG_DWORD, &five, sizeof five);
    Set(HKEY_CURRENT_USER, base, 0, L"Bin", REG_BINARY, bin, sizeof bin);
    SetText(HKEY_CURRENT_USER, base, 0, L"Cur", REG_SZ, L"xabcx");
    SetText(HKEY_CURRENT_USER, base, 0, L"Exp", REG_EXPAND_SZ, L"%TEMP%\\x");
    SetText(HKEY_CURRENT_USER, base + L"\\Gone", 0, L"V", REG_SZ, L"gone value");
    Set(HKEY_CURRENT_USER, base + L"\\Gone", 0, L"D", REG_DWORD, &seven, sizeof seven);
    Set(HKEY_CURRENT_USER, base + L"\\Gone", 0, L"B", REG_BINARY, &one, 1);
    // A key with a subkey and no values, which the DELETEKEY statement on HasSub meets.
    Set(HKEY_CURRENT_USER, base + L"\\HasSub\\Child", 0, nullptr, 0, nullptr, 0);
    // One value in each HKLM view, so each view has something for its own SETKEYVALUE to overwrite
    // and for the uninstall to restore.
    SetText(HKEY_LOCAL_MACHINE, base, KEY_WOW64_64KEY, L"W64", REG_SZ, L"wide before");
    SetText(HKEY_LOCAL_MACHINE, base, KEY_WOW64_32KEY, L"N32", REG_SZ, L"narrow before");
    // Taken after seeding: the uninstall must bring every key and value below `base` back to
    // exactly this text.
    const std::wstring before = Snapshot(base);

    Package pkg(L"reg-roundtrip");
    const std::wstring vendor = pkg.path(L"Vendor");
    const std::wstring target = vendor + L"\\Reg Trip";
    const std::wstring entry = L"Reg Trip " + Pid();
    const std::wstring keep = L"HKEY_CURRENT_USER\\" + keepBase;
    // The statements delete a present value and a missing one, delete a key without subkeys (Gone)
    // and one with them (HasSub), and create keys in each view, in the default view, for `base`
    // itself and under [KEEP]. They also set values with types and with met and unmet `<IF>`
    // conditions, and set Str again after it was deleted.
    pkg.writeDefinition(
        L"<PROGRAMINFO>\r\nNAME:" + entry + L"\r\n</PROGRAMINFO>\r\n"
        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n<REGISTRY>\r\n"
        L"DELETEVALUE:" + cu + L"<VALUE>Str\r\nDELETEVALUE:" + cu + L"<VALUE>Num\r\n"
        L"DELETEVALUE:" + cu + L"<VALUE>Bin\r\nDELETEVALUE:" + cu + L"<VALUE>Missing\r\n"
        L"DELETEKEY:" + cu + L"\\Gone\r\nDELETEKEY:" + cu + L"\\HasSub\r\n"
        L"CREATEKEY:[64BIT]" + lm + L"\\New64\\Deep\r\nCREATEKEY:[32BIT]" + lm + L"\\New32\r\n"
        L"CREATEKEY:" + cu + L"\\Made\r\nCREATEKEY:" + cu + L"\r\nCREATEKEY:[KEEP]" + keep + L"\\Stays\r\n"
        L"SETKEYVALUE:[64BIT]" + lm + L"<VALUE>W64<TO>wide after\r\n"
        L"SETKEYVALUE:[64BIT]" + lm + L"\\New64\\Deep<VALUE>Name<TO>deep\r\n"
        L"SETKEYVALUE:[32BIT]" + lm + L"\\New32<VALUE>Count<TO>42<TYPE>DWORD\r\n"
        L"SETKEYVALUE:[32BIT]" + lm + L"<VALUE>N32<TO>narrow after\r\n"
        L"SETKEYVALUE:" + cu + L"\\Made<VALUE>Path<TO>%SystemRoot%\\x\r\n"
        L"SETKEYVALUE:" + cu + L"<VALUE>Exp<TO>changed\r\n"
        L"SETKEYVALUE:" + cu + L"<VALUE>Cur<TO>replaced<IF>abc\r\n"
        L"SETKEYVALUE:" + cu + L"<VALUE>Cond<TO>no<IF><EXIST>\r\n"
        L"SETKEYVALUE:" + cu + L"<VALUE>Fresh<TO>fresh<IF><NOTEXIST>\r\n"
        L"SETKEYVALUE:" + cu + L"<VALUE>Str<TO>again\r\n"
        L"SETKEYVALUE:" + cu + L"<VALUE>Num2<TO>9<TYPE>DWORD\r\n"
        L"SETKEYVALUE:[KEEP]" + keep + L"\\Stays<VALUE>K<TO>kept\r\n</REGISTRY>\r\n",
        true);
    // `timedOut` is checked before the exit code, since the code means nothing for a run that was
    // stopped.
    auto r = pkg.run(L"/SILENT /D=\"" + target + L"\"");
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0u);

    // These checks prove the installation changed what the uninstall must later undo.
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, base, L"W64", true), L"wide after");
    // 32-bit Windows has one view: a "[64BIT]" statement writes there.
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, base, L"W64", false),
              e2e::WindowsIs64Bit() ? std::nullopt : std::optional<std::wstring>(L"wide after"));
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, base + L"\\New64\\Deep", L"Name", true), L"deep");
    EXPECT_EQ(e2e::ReadRegDword(HKEY_LOCAL_MACHINE, base + L"\\New32", L"Count", false), 42u);
    EXPECT_EQ(e2e::ReadRegString(HKEY_LOCAL_MACHINE, base, L"N32", false), L"narrow after");
    // Text holding %SystemRoot% is stored as REG_EXPAND_SZ.
    EXPECT_EQ(TypeOf(HKEY_CURRENT_USER, base + L"\\Made", L"Path"), static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, base, L"Cur", false), L"replaced");
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, base, L"Cond", false), std::nullopt) << "condition not met";
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, base, L"Fresh", false), L"fresh");
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, base, L"Str", false), L"again");
    // REG_NONE here means the deleted values are gone, while HasSub survives its DELETEKEY because
    // it has a subkey.
    EXPECT_EQ(TypeOf(HKEY_CURRENT_USER, base, L"Bin"), static_cast<DWORD>(REG_NONE));
    EXPECT_EQ(TypeOf(HKEY_CURRENT_USER, base + L"\\Gone", L"V"), static_cast<DWORD>(REG_NONE));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + L"\\HasSub\\Child")) << "a key with subkeys is not deleted";
    // KVXun.dat in the program folder holds a line for each deleted value that puts it back with
    // its old type. Num is written as decimal 5 with DWORD, and Bin as hex digits with HEX(3), 3
    // being REG_BINARY's type number.
    const std::wstring definition = e2e::ReadUtf16File(target + L"\\KVXun.dat");
    for (const std::wstring& line : {L"\r\nSETKEYVALUE:[32BIT]" + cu + L"<VALUE>Str<TO>abc\r\n",
                                     L"\r\nSETKEYVALUE:[32BIT]" + cu + L"<VALUE>Num<TO>5<TYPE>DWORD\r\n",
                                     L"\r\nSETKEYVALUE:[32BIT]" + cu + L"<VALUE>Bin<TO>0102AB00FF<TYPE>HEX(3)\r\n"})
        EXPECT_NE(definition.find(line), std::wstring::npos) << testing::PrintToString(line);

    bool found = false;
    // The entry is looked up by name under HKEY_LOCAL_MACHINE. `found` reports whether it was
    // there, and the command runs with /AUTO.
    r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, entry, L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(r.exitCode, 0u);
    // The exit code is checked first, then the test waits for the uninstaller before reading the
    // registry.
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());

    EXPECT_EQ(Snapshot(base), before);
    EXPECT_EQ(e2e::ReadRegString(HKEY_CURRENT_USER, keepBase + L"\\Stays", L"K", false), L"kept")
        << "[KEEP] changes outlive the program";
    EXPECT_FALSE(e2e::PathExists(vendor)) << "the program folder and the parent the setup made are gone";

    // Cleanup covers every root and view the test or the installation wrote in, including the
    // [KEEP] key that the uninstall leaves.
    DeleteTree(HKEY_CURRENT_USER, base, 0);
    DeleteTree(HKEY_CURRENT_USER, keepBase, 0);
    DeleteTree(HKEY_LOCAL_MACHINE, base, KEY_WOW64_64KEY);
    DeleteTree(HKEY_LOCAL_MACHINE, base, KEY_WOW64_32KEY);
}

// A value the installation overwrites comes back with its own type and
// bytes, whatever type the new value had.
TEST(RegistryRoundTrip, OverwrittenValuesOfEveryTypeComeBackExactly) {
    const std::wstring base = L"Software\\KvxRtTypes" + Pid();
    const std::wstring cu = L"HKEY_CURRENT_USER\\" + base;
    const DWORD five = 5;
    const unsigned long long big = 0x1122334455667788ull;
    const BYTE bin[] = {0x00, 0xFF, 0x10};
    // `sizeof multi` counts the two embedded nulls and the literal's final one: 9 characters, 18
    // bytes, as REG_MULTI_SZ needs.
    const wchar_t multi[] = L"one\0two\0";
    Set(HKEY_CURRENT_USER, base, 0, L"Bin", REG_BINARY, bin, sizeof bin);
    Set(HKEY_CURRENT_USER, base, 0, L"Multi", REG_MULTI_SZ, multi, sizeof multi);
    Set(HKEY_CURRENT_USER, base, 0, L"Qword", REG_QWORD, &big, sizeof big);
    Set(HKEY_CURRENT_USER, base, 0, L"Five", REG_DWORD, &five, sizeof five);
    SetText(HKEY_CURRENT_USER, base, 0, L"Text", REG_SZ, L"abc");
    SetText(HKEY_CURRENT_USER, base, 0, L"Blank", REG_SZ, L" padded ");
    SetText(HKEY_CURRENT_USER, base, 0, L"Exp", REG_EXPAND_SZ, L"%TEMP%\\x");
    const std::wstring before = Snapshot(base);

    Package pkg(L"reg-types");
    const std::wstring entry = L"Reg Types " + Pid();
    std::wstring registry;
    // Six values of different types are each overwritten with the string "new". Text, a string,
    // becomes the DWORD 7, so the restore must bring back the old type in both directions.
    for (const wchar_t* name : {L"Bin", L"Multi", L"Qword", L"Five", L"Blank", L"Exp"})
        registry += L"SETKEYVALUE:" + cu + L"<VALUE>" + name + L"<TO>new\r\n";
    registry += L"SETKEYVALUE:" + cu + L"<VALUE>Text<TO>7<TYPE>DWORD\r\n";
    pkg.writeDefinition(L"<PROGRAMINFO>\r\nNAME:" + entry + L"\r\n</PROGRAMINFO>\r\n"
                        L"<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n<REGISTRY>\r\n" +
                            registry + L"</REGISTRY>\r\n",
                        true);
    // Run without /D, so the package's own default folder is used.
    ASSERT_EQ(pkg.run(L"/SILENT").exitCode, 0u);
    EXPECT_EQ(e2e::ReadRegDword(HKEY_CURRENT_USER, base, L"Text", false), 7u);
    EXPECT_EQ(e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, entry, L"/AUTO").exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    // The snapshot compares type numbers and bytes, so a value restored with the right text but
    // the wrong type, or with trimmed spaces as in " padded ", would fail here.
    EXPECT_EQ(Snapshot(base), before);
    DeleteTree(HKEY_CURRENT_USER, base, 0);
}

}  // namespace
