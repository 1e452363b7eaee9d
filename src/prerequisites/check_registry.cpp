// Registry checks: a key that must exist (or a later version of it), or a
// value that must exist and may have to hold a given content.
#include <vector>

#include "base/handles.h"
#include "base/text.h"
#include "prerequisites/check_rules.h"
#include "prerequisites/prerequisite_checks.h"

namespace prerequisites {

namespace {

#ifndef KEY_WOW64_64KEY
// The registry view flags, defined here when the headers lack them.
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#endif

struct RootAndPath {
    HKEY root = HKEY_LOCAL_MACHINE;
    std::wstring path;
};

// Root names match case-insensitively at the start and the backslashes after them are dropped, so
// "HKEY_CURRENT_USER\Software\X" gives HKEY_CURRENT_USER and "Software\X". A key with no known
// root name is read whole under HKEY_LOCAL_MACHINE.
RootAndPath SplitRoot(std::wstring_view key) {
    key = base::Trim(key);
    static const struct {
        const wchar_t* name;
        HKEY root;
    } kRoots[] = {{L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                  {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                  {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                  {L"HKEY_USERS", HKEY_USERS}};
    for (const auto& root : kRoots) {
        const std::wstring_view name = root.name;
        if (!base::StartsWithNoCase(key, name)) continue;
        std::wstring_view rest = key.substr(name.size());
        while (!rest.empty() && rest.front() == L'\\') rest.remove_prefix(1);
        return {root.root, std::wstring(rest)};
    }
    return {HKEY_LOCAL_MACHINE, std::wstring(key)};
}

// view is KEY_WOW64_64KEY, KEY_WOW64_32KEY, or 0 for the process's own view.
bool KeyExists(const std::wstring& key, REGSAM view) {
    const RootAndPath place = SplitRoot(key);
    base::RegKey opened;
    return ::RegOpenKeyExW(place.root, place.path.c_str(), 0, KEY_READ | view, opened.put()) == ERROR_SUCCESS;
}

// A value's content as text; the registry's result code when it cannot be
// read.
struct ValueRead {
    LONG code = ERROR_SUCCESS;
    std::wstring content;
};

// The size is asked for first, then the data is read into a buffer two characters larger, whose
// zeros end a string that was stored without its terminator.
ValueRead ReadValueText(const std::wstring& key, const std::wstring& name, REGSAM view) {
    const RootAndPath place = SplitRoot(key);
    base::RegKey opened;
    ValueRead read;
    read.code = ::RegOpenKeyExW(place.root, place.path.c_str(), 0, KEY_READ | view, opened.put());
    if (read.code != ERROR_SUCCESS) return read;
    DWORD type = 0, size = 0;
    read.code = ::RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (read.code != ERROR_SUCCESS) return read;
    std::vector<BYTE> data(size + sizeof(wchar_t) * 2);
    read.code = ::RegQueryValueExW(opened.get(), name.c_str(), nullptr, &type, data.data(), &size);
    if (read.code != ERROR_SUCCESS) return read;
    // DWORD and QWORD values become decimal text. For REG_MULTI_SZ only the first string is kept.
    // Other types become upper-case hex per byte, so bytes 0x0A 0xFF read "0AFF".
    if (type == REG_DWORD && size >= sizeof(DWORD)) {
        read.content = std::to_wstring(*reinterpret_cast<const DWORD*>(data.data()));
    } else if (type == REG_QWORD && size >= sizeof(ULONGLONG)) {
        read.content = std::to_wstring(*reinterpret_cast<const ULONGLONG*>(data.data()));
    } else if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        read.content = reinterpret_cast<const wchar_t*>(data.data());
    } else {
        static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
        for (DWORD n = 0; n < size; ++n) {
            read.content += kHex[data[n] >> 4];
            read.content += kHex[data[n] & 15];
        }
    }
    return read;
}

// Ends the log sentence after the quoted content; passed picks "and" or "but".
std::wstring Expectation(Comparison comparison, bool passed, const ValueCondition& c) {
    const std::wstring joint = passed ? L"' and needed to be " : L"' but needed to be ";
    switch (comparison) {
    case Comparison::AtLeast: return joint + L"greater than or equal to '" + c.expected + L"'.";
    case Comparison::AtMost: return joint + L"less than or equal to '" + c.expected + L"'.";
    case Comparison::NotEqual: return joint + L"NOT equal to '" + c.expected + L"'";
    case Comparison::Range:
        return joint + L"greater than or equal to '" + c.expected + L"' and less than or equal to '" + c.upper +
               L"'.";
    default: return joint + L"'" + c.expected + L"'";
    }
}

bool CheckKey(const std::wstring& key, REGSAM view, ResultLines lines) {
    // The candidates from OrGreaterKeys are tried in order and the first that exists passes; the
    // log names the first candidate whatever the outcome, and the last one as the upper bound when
    // there are several.
    const std::vector<std::wstring> candidates = OrGreaterKeys(key);
    if (candidates.size() > 1) AddLine(lines, L"Now checking up to: '" + candidates.back() + L"'");
    for (const std::wstring& candidate : candidates) {
        if (!KeyExists(candidate, view)) continue;
        if (candidates.size() > 1)
            AddLine(lines, L"Checking possible key: '" + candidate + L"'. The key DOES exist.");
        AddLine(lines, L"Success on registry key: '" + candidates.front() + L"'. The key does exist.");
        return true;
    }
    AddLine(lines, L"Failed on registry key: '" + candidates.front() + L"'. The key does not exist.");
    return false;
}

bool CheckValue(const definition::RegistryCheck& check, REGSAM view, ResultLines lines) {
    const std::wstring key = base::TrimmedCopy(check.Key);
    const std::wstring name = base::TrimmedCopy(*check.ValueName);
    const ValueRead read = ReadValueText(key, name, view);
    // A missing key and a missing value both report "does not exist", with the registry's result
    // code.
    if (read.code != ERROR_SUCCESS) {
        AddLine(lines, L"Failed on registry value: '" + name + L"' in '" + key +
                           L"'. The value does not exist. The function return code was '" +
                           std::to_wstring(read.code) + L"'");
        return false;
    }
    // With no expected value, existence alone passes.
    if (!check.ExpectedValue) {
        AddLine(lines, L"Success on registry value: '" + name + L"' in '" + key + L"'. The value does exist.");
        return true;
    }
    const ValueCondition condition = ParseValueCondition(*check.ExpectedValue);
    const bool passed = ValueSatisfies(condition, read.content);
    AddLine(lines, (passed ? L"Success on registry value: '" : L"Failed on registry value: '") + name + L"' in '" +
                       key + L"'. The content of this value was '" + read.content +
                       Expectation(condition.comparison, passed, condition));
    return passed;
}

}  // namespace

bool CheckRegistry(RequirementContext& c, const definition::CustomPrerequisite& block,
                   const definition::RegistryCheck& check, ResultLines lines) {
    // View 0 is the default view, the only one on 32-bit Windows. On 64-bit Windows RegistryView 1
    // or 2 picks a single view, and any other value tries 64-bit, then 32-bit, passing on the
    // first success.
    std::vector<REGSAM> views{0};
    if (c.os.OsIs64Bit) {
        if (block.RegistryView == 1) views = {KEY_WOW64_64KEY};
        else if (block.RegistryView == 2) views = {KEY_WOW64_32KEY};
        else views = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
    }
    for (REGSAM view : views) {
        if (view == KEY_WOW64_64KEY) AddLine(lines, L"Setting registry view to 64-bit.");
        if (view == KEY_WOW64_32KEY) AddLine(lines, L"Setting registry view to 32-bit.");
        const bool passed = check.ValueName ? CheckValue(check, view, lines)
                                            : CheckKey(base::TrimmedCopy(check.Key), view, lines);
        if (passed) return true;
    }
    return false;
}

}  // namespace prerequisites
