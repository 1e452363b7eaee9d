/*
 * Resolves a command's object name to the objects that the security calls act on, and walks the
 * objects below it. A registry name is split by HiveOf against kHives into a hive and a subkey.
 * WalkFiles and WalkKeys then hand each object to `visit`, depth first with the root first, and
 * stop at the first non-zero code, which they pass up. Each lists all of a container's children
 * before it visits any of them.
 */
#include "objects.h"

#include <vector>

#include "base/handles.h"
#include "base/text.h"
#include "exit_codes.h"

namespace setacl {

namespace {

// One hive under its two accepted spellings, the prefix that the security API expects, and the
// root handle used to open keys below it.
struct Hive {
    const wchar_t* longName;
    const wchar_t* shortName;
    const wchar_t* apiName;
    HKEY root;
};
const Hive kHives[] = {
    {L"HKEY_LOCAL_MACHINE", L"HKLM", L"MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKEY_CURRENT_USER", L"HKCU", L"CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKEY_CLASSES_ROOT", L"HKCR", L"CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKEY_USERS", L"HKU", L"USERS", HKEY_USERS},
};

// Matches the part before the first backslash without regard to case. "hklm\Software\" gives
// HKLM's entry with rest "Software", and "HKLM" alone gives an empty rest. An unknown first part
// gives nullptr and leaves `rest` unset.
const Hive* HiveOf(const std::wstring& key, std::wstring& rest) {
    const std::size_t slash = key.find(L'\\');
    const std::wstring first = key.substr(0, slash);
    for (const Hive& hive : kHives) {
        if (base::EqualsNoCase(first, hive.longName) || base::EqualsNoCase(first, hive.shortName)) {
            rest = slash == std::wstring::npos ? L"" : base::WithoutTrailingBackslash(key.substr(slash + 1));
            return &hive;
        }
    }
    return nullptr;
}

int WalkFiles(const std::wstring& path, Recursion recursion, bool isRoot,
              const std::function<int(const SecurityObject&)>& visit) {
    // A child whose attributes cannot be read is skipped with 0, and the walk goes on.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The security call then says what is wrong with the name.
    if (attributes == INVALID_FILE_ATTRIBUTES) return isRoot ? visit({path, path, SE_FILE_OBJECT, false}) : 0;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The root is always visited. Below it, cont takes folders only, obj takes files only and
    // cont_obj takes both. Folders are still descended for obj, so files deep down are reached.
    const bool wanted = isRoot || recursion == Recursion::Both || (folder && recursion == Recursion::Containers) ||
                        (!folder && recursion == Recursion::Objects);
    if (wanted)
        if (const int code = visit({path, path, SE_FILE_OBJECT, folder})) return code;
    // A junction or symbolic link is not followed: it may lead anywhere.
    if (!folder || recursion == Recursion::None || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
    WIN32_FIND_DATAW found;
    base::FindHandle find(::FindFirstFileW((path + L"\\*").c_str(), &found));
    // A folder that cannot be listed ends its branch with 0, not an error.
    if (!find) return 0;
    std::vector<std::wstring> children;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") children.push_back(path + L"\\" + name);
    } while (::FindNextFileW(find.get(), &found));
    for (const std::wstring& child : children)
        if (const int code = WalkFiles(child, recursion, false, visit)) return code;
    return 0;
}

int WalkKeys(const Hive& hive, const std::wstring& subkey, Recursion recursion, bool isRoot,
             const std::function<int(const SecurityObject&)>& visit) {
    base::RegKey key;
    const LONG opened = ::RegOpenKeyExW(hive.root, subkey.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, key.put());
    // Only a missing key stops here, before its visit; a key that fails to open for another
    // reason, such as access denied, is still visited.
    if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return kRegistryKeyNotOpened;
    // `given` always uses the long hive name, so "HKLM\x" is shown as "HKEY_LOCAL_MACHINE\x".
    const std::wstring given = std::wstring(hive.longName) + (subkey.empty() ? L"" : L"\\" + subkey);
    const std::wstring api = std::wstring(hive.apiName) + (subkey.empty() ? L"" : L"\\" + subkey);
    // A key that may not be listed may still allow its security to be
    // changed: the security calls say for themselves.  Keys only hold keys:
    // "obj" reaches nothing below the first.
    if (isRoot || recursion == Recursion::Both || recursion == Recursion::Containers)
        if (const int code = visit({given, api, SE_REGISTRY_KEY, true})) return code;
    if (recursion == Recursion::None || recursion == Recursion::Objects) return 0;
    if (opened != ERROR_SUCCESS) return kRegistryKeyNotOpened;
    std::vector<std::wstring> children;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each round because RegEnumKeyExW overwrites it with the length of the name it
        // returns.
        DWORD length = 256;
        const LONG rc = ::RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) return kRegistryEnumerationFailed;
        children.emplace_back(name, length);
    }
    // The parent key is finished with before its children are walked.
    key.reset();
    for (const std::wstring& child : children)
        if (const int code = WalkKeys(hive, subkey.empty() ? child : subkey + L"\\" + child, recursion, false, visit))
            return code;
    return 0;
}

}  // namespace

// For example, "HKCU\Software\" gives "CURRENT_USER\Software".
std::optional<std::wstring> RegistryApiName(const std::wstring& key) {
    std::wstring rest;
    const Hive* hive = HiveOf(key, rest);
    if (hive == nullptr) return std::nullopt;
    return std::wstring(hive->apiName) + (rest.empty() ? L"" : L"\\" + rest);
}

int WalkObjects(const std::wstring& name, ObjectType type, Recursion recursion,
                const std::function<int(const SecurityObject&)>& visit) {
    if (type == ObjectType::File) return WalkFiles(base::WithoutTrailingBackslash(name), recursion, true, visit);
    std::wstring rest;
    const Hive* hive = HiveOf(name, rest);
    // A name with no known hive is refused before anything is visited.
    if (hive == nullptr) return kRegistryPathIncorrect;
    return WalkKeys(*hive, rest, recursion, true, visit);
}

}  // namespace setacl
