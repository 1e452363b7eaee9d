/*
 * Carries out one undo line on the registry. It picks the hive and the 32- or 64-bit view, then
 * deletes a key tree, creates a key, or sets or deletes a value. Key trees are deleted depth
 * first, each child before its parent, and single keys go through RegDeleteKeyExW when advapi32
 * offers it. A key or value already missing counts as done, except when a value is to be set.
 */
#include "registry_undo.h"

#include <windows.h>

#include <vector>

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "base/text.h"

namespace uninstaller {

namespace {

using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

HKEY HiveKey(const std::wstring& hive) {
    if (hive == L"HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
    if (hive == L"HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
    if (hive == L"HKEY_USERS") return HKEY_USERS;
    // Any other hive name, including an unknown one, falls back to HKEY_LOCAL_MACHINE.
    return HKEY_LOCAL_MACHINE;
}

// Deletes one key without subkeys in the view; Windows XP (32-bit) has no
// RegDeleteKeyEx and no second view either.
LONG DeleteOneKey(HKEY parent, const std::wstring& name, REGSAM view) {
    // Resolved once per process and kept in the static; a null result means the older call without
    // a view is used.
    static const auto deleteKeyEx = base::ResolveSystem<RegDeleteKeyExFn>(L"advapi32.dll", "RegDeleteKeyExW");
    if (deleteKeyEx != nullptr) return deleteKeyEx(parent, name.c_str(), view, 0);
    return ::RegDeleteKeyW(parent, name.c_str());
}

// The key and everything below it: the installation created the key, so
// whatever lies in it came with the program.
LONG DeleteTree(HKEY root, const std::wstring& subkey, REGSAM view) {
    {
        base::RegKey key;
        // A key that cannot be opened, including one already gone, returns that error and deletes
        // nothing.
        LONG result = ::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ | view, key.put());
        if (result != ERROR_SUCCESS) return result;
        std::vector<std::wstring> children;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            if (::RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            children.emplace_back(name, length);
        }
        // The children's results are not checked; the handle to this key is closed at the end of
        // the block, before the key itself is deleted.
        for (const std::wstring& child : children) DeleteTree(root, subkey + L"\\" + child, view);
    }
    // A subkey with no backslash is deleted straight from the root. Otherwise its parent is opened
    // and the last name is deleted from it: "A\B\C" opens "A\B" and deletes "C".
    const std::size_t slash = subkey.rfind(L'\\');
    if (slash == std::wstring::npos) return DeleteOneKey(root, subkey, view);
    base::RegKey parent;
    LONG result = ::RegOpenKeyExW(root, subkey.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS | view, parent.put());
    if (result != ERROR_SUCCESS) return result;
    return DeleteOneKey(parent.get(), subkey.substr(slash + 1), view);
}

LONG SetValue(HKEY key, const records::UndoLine& line) {
    if (line.rawType) {
        // Hex text that does not parse writes an empty value of the raw type.
        const std::vector<unsigned char> bytes = records::BytesFromHex(line.data).value_or(std::vector<unsigned char>{});
        return ::RegSetValueExW(key, line.valueName.c_str(), 0, *line.rawType, bytes.data(),
                                static_cast<DWORD>(bytes.size()));
    }
    if (line.dword) {
        // A number that does not parse is stored as 0.
        const DWORD number = static_cast<DWORD>(base::ParseInteger(line.data).value_or(0));
        return ::RegSetValueExW(key, line.valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                sizeof number);
    }
    // Text with at least two percent signs, such as "%ProgramFiles%\X", is stored as
    // REG_EXPAND_SZ, and other text as REG_SZ; the size counts the closing null.
    const std::size_t first = line.data.find(L'%');
    const DWORD type = first != std::wstring::npos && line.data.find(L'%', first + 1) != std::wstring::npos
                           ? REG_EXPAND_SZ
                           : REG_SZ;
    return ::RegSetValueExW(key, line.valueName.c_str(), 0, type, reinterpret_cast<const BYTE*>(line.data.c_str()),
                            static_cast<DWORD>((line.data.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

long ApplyUndoLine(const records::UndoLine& line, bool defaultView64) {
    // View 64, or an unmarked line when defaultView64 is set, uses the 64-bit view; 32 and any
    // other number use the 32-bit view.
    const bool use64 = line.view == 64 || (line.view == 0 && defaultView64);
    const REGSAM view = use64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    const HKEY root = HiveKey(line.hive);
    LONG result = ERROR_SUCCESS;
    switch (line.kind) {
    case records::UndoLine::Kind::DeleteKey:
        // A first-level key (SOFTWARE, a class root) is shared by every
        // program: never taken away as a whole.
        if (line.subkey.find(L'\\') == std::wstring::npos) return ERROR_ACCESS_DENIED;
        result = DeleteTree(root, line.subkey, view);
        break;
    case records::UndoLine::Kind::CreateKey: {
        base::RegKey key;
        result = ::RegCreateKeyExW(root, line.subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS | view, nullptr, key.put(), nullptr);
        break;
    }
    case records::UndoLine::Kind::DeleteValue:
    case records::UndoLine::Kind::SetValue: {
        base::RegKey key;
        result = ::RegOpenKeyExW(root, line.subkey.c_str(), 0, KEY_SET_VALUE | view, key.put());
        if (result != ERROR_SUCCESS) break;
        result = line.kind == records::UndoLine::Kind::SetValue ? SetValue(key.get(), line)
                                                                 : ::RegDeleteValueW(key.get(), line.valueName.c_str());
        break;
    }
    }
    if (result == ERROR_FILE_NOT_FOUND && line.kind != records::UndoLine::Kind::SetValue) result = ERROR_SUCCESS;
    return result;
}

}  // namespace uninstaller
