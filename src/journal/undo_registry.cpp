// Undoing registry changes, and the registration tool that unregisters a
// library before it goes.
#include <windows.h>

#include <vector>

#include "base/dynamic_api.h"
#include "base/handles.h"
#include "base/text.h"
#include "journal/undo.h"

namespace journal {

namespace {

using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

HKEY HiveKey(const std::wstring& hive, HKEY currentUser) {
    if (hive == L"HKEY_CURRENT_USER") return currentUser != nullptr ? currentUser : HKEY_CURRENT_USER;
    if (hive == L"HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
    if (hive == L"HKEY_USERS") return HKEY_USERS;
    return HKEY_LOCAL_MACHINE;
}

// Deletes one key without subkeys in the view; a 32-bit process's
// RegDeleteKey always works in the 32-bit view, and Windows XP (32-bit) has
// no RegDeleteKeyEx and no second view either.
LONG DeleteOneKey(HKEY parent, const std::wstring& name, REGSAM view) {
    static const auto deleteKeyEx = base::ResolveSystem<RegDeleteKeyExFn>(L"advapi32.dll", "RegDeleteKeyExW");
    if (deleteKeyEx != nullptr) return deleteKeyEx(parent, name.c_str(), view, 0);
    return ::RegDeleteKeyW(parent, name.c_str());
}

// The key itself, opened through its parent as deleting it needs.
LONG DeleteKeyFromItsParent(HKEY root, const std::wstring& subkey, REGSAM view) {
    const std::size_t slash = subkey.rfind(L'\\');
    if (slash == std::wstring::npos) return DeleteOneKey(root, subkey, view);
    base::RegKey parent;
    const LONG result = ::RegOpenKeyExW(root, subkey.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS | view, parent.put());
    if (result != ERROR_SUCCESS) return result;
    return DeleteOneKey(parent.get(), subkey.substr(slash + 1), view);
}

// The key and everything below it: the installation created the key, so
// whatever lies in it came with the program.
LONG DeleteTree(HKEY root, const std::wstring& subkey, REGSAM view) {
    {
        base::RegKey key;
        LONG result = ::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ | view, key.put());
        if (result != ERROR_SUCCESS) return result;
        std::vector<std::wstring> children;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            if (::RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            children.emplace_back(name, length);
        }
        for (const std::wstring& child : children) DeleteTree(root, subkey + L"\\" + child, view);
    }
    return DeleteKeyFromItsParent(root, subkey, view);
}

// A key that the installation made only as the parent of another it made
// (a vendor's key above the program's own): other programs may have put
// their keys and values in it since, so it goes only when it is empty.
LONG DeleteEmptyKey(HKEY root, const std::wstring& subkey, REGSAM view) {
    {
        base::RegKey key;
        LONG result = ::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ | view, key.put());
        if (result != ERROR_SUCCESS) return result;
        DWORD subkeys = 0, values = 0;
        result = ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                    nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS) return result;
        if (subkeys > 0 || values > 0) return ERROR_DIR_NOT_EMPTY;
    }
    return DeleteKeyFromItsParent(root, subkey, view);
}

LONG SetValue(HKEY key, const UndoLine& line) {
    if (line.rawType) {
        const std::vector<unsigned char> bytes = BytesFromHex(line.data).value_or(std::vector<unsigned char>{});
        return ::RegSetValueExW(key, line.valueName.c_str(), 0, *line.rawType, bytes.data(),
                                static_cast<DWORD>(bytes.size()));
    }
    if (line.dword) {
        const DWORD number = static_cast<DWORD>(base::ParseInteger(line.data).value_or(0));
        return ::RegSetValueExW(key, line.valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                sizeof number);
    }
    const std::size_t first = line.data.find(L'%');
    const DWORD type = first != std::wstring::npos && line.data.find(L'%', first + 1) != std::wstring::npos
                           ? REG_EXPAND_SZ
                           : REG_SZ;
    return ::RegSetValueExW(key, line.valueName.c_str(), 0, type, reinterpret_cast<const BYTE*>(line.data.c_str()),
                            static_cast<DWORD>((line.data.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

long ApplyUndoLine(const UndoLine& line, bool defaultView64, bool onlyIfEmpty, HKEY currentUser) {
    const bool use64 = line.view == 64 || (line.view == 0 && defaultView64);
    const REGSAM view = use64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    const HKEY root = HiveKey(line.hive, currentUser);
    LONG result = ERROR_SUCCESS;
    switch (line.kind) {
    case UndoLine::Kind::DeleteKey:
        // A first-level key (SOFTWARE, a class root) is shared by every
        // program: never taken away as a whole.  Classes are the exception:
        // there the first level holds each file type and class on its own,
        // and one that the installation made (an association) is its own.
        if (line.subkey.find(L'\\') == std::wstring::npos && line.hive != L"HKEY_CLASSES_ROOT")
            return ERROR_ACCESS_DENIED;
        result = onlyIfEmpty ? DeleteEmptyKey(root, line.subkey, view) : DeleteTree(root, line.subkey, view);
        break;
    case UndoLine::Kind::CreateKey: {
        base::RegKey key;
        result = ::RegCreateKeyExW(root, line.subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS | view, nullptr, key.put(), nullptr);
        break;
    }
    case UndoLine::Kind::DeleteValue:
    case UndoLine::Kind::SetValue: {
        base::RegKey key;
        result = ::RegOpenKeyExW(root, line.subkey.c_str(), 0, KEY_SET_VALUE | view, key.put());
        if (result != ERROR_SUCCESS) break;
        result = line.kind == UndoLine::Kind::SetValue ? SetValue(key.get(), line)
                                                       : ::RegDeleteValueW(key.get(), line.valueName.c_str());
        break;
    }
    }
    if (result == ERROR_FILE_NOT_FOUND && line.kind != UndoLine::Kind::SetValue) result = ERROR_SUCCESS;
    return result;
}

// A 32-bit process reaches the 64-bit tool through Sysnative.
bool RunRegistrationTool(const std::wstring& path, bool is64Bit, bool unregister,
                         const std::function<void(const std::wstring&)>& log) {
    wchar_t windows[MAX_PATH];
    const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring tool =
        std::wstring(windows, length) + (is64Bit ? L"\\Sysnative" : L"\\System32") + L"\\regsvr32.exe";
    std::wstring commandLine =
        L"\"" + tool + L"\"" + (unregister ? L" /u" : L"") + L" /s \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        if (log) log(L"Could not start (Error #" + std::to_wstring(::GetLastError()) + L"): " + commandLine);
        return false;
    }
    base::KernelHandle processHandle(process.hProcess);
    base::KernelHandle thread(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    if (log) log(L"Ran (exit code " + std::to_wstring(code) + L"): " + commandLine);
    return code == 0;
}

}  // namespace journal
