/*
 * Works purely on text and never on the registry. Key paths are split into a hive, levels and a
 * last name, numbers and data-file lines are parsed, and EvaluateCondition compares a value's
 * current data with a statement's condition, using ParseDword for DWORD values.
 */
#include "engine/registry_rules.h"

#include <cwchar>

#include "base/text.h"

namespace engine {

namespace {

constexpr auto npos = std::wstring_view::npos;

struct HiveName {
    Hive hive;
    const wchar_t* name;
};
// SplitHive takes the first entry found anywhere in the path, so a path naming two hives resolves
// to the earlier one in this list.
constexpr HiveName kHives[] = {
    {Hive::LocalMachine, L"HKEY_LOCAL_MACHINE"},
    {Hive::CurrentUser, L"HKEY_CURRENT_USER"},
    {Hive::ClassesRoot, L"HKEY_CLASSES_ROOT"},
    {Hive::Users, L"HKEY_USERS"},
};

bool Contains(std::wstring_view haystack, std::wstring_view needle, bool ignoreCase) {
    return ignoreCase ? base::ContainsNoCase(haystack, needle) : haystack.find(needle) != npos;
}

}  // namespace

HiveSplit SplitHive(std::wstring_view keyPath) {
    for (const HiveName& h : kHives) {
        const std::size_t at = base::FindNoCase(keyPath, h.name);
        if (at == npos) continue;
        std::size_t rest = at + std::wcslen(h.name);
        // Only one backslash is skipped, so a doubled one leaves a backslash at the start of the
        // subkey.
        if (rest < keyPath.size() && keyPath[rest] == L'\\') ++rest;
        return {h.hive, h.name, std::wstring(keyPath.substr(rest))};
    }
    return {Hive::LocalMachine, {}, std::wstring(keyPath)};
}

std::vector<std::wstring> KeyLevels(std::wstring_view subkey) {
    std::vector<std::wstring> levels;
    for (std::size_t at = subkey.find(L'\\'); at != npos; at = subkey.find(L'\\', at + 1))
        levels.emplace_back(subkey.substr(0, at));
    levels.emplace_back(subkey);
    return levels;
}

std::pair<std::wstring, std::wstring> SplitLastName(std::wstring_view subkey) {
    const std::size_t at = subkey.rfind(L'\\');
    if (at == npos) return {std::wstring(), std::wstring(subkey)};
    return {std::wstring(subkey.substr(0, at)), std::wstring(subkey.substr(at + 1))};
}

std::optional<std::uint32_t> ParseDword(std::wstring_view text) {
    const auto value = base::ParseInteger(text);
    // Signed and unsigned spellings map to the same bits: -1 becomes 4294967295 through the cast.
    if (!value || *value < -2147483648LL || *value > 4294967295LL) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::wstring> DataLine(std::wstring_view text, int lineNumber) {
    if (lineNumber < 1) return std::nullopt;
    std::size_t start = 0;
    for (int line = 1;; ++line) {
        // A text ending in a break has no empty last line: "a\n" has one line.
        if (start >= text.size()) return std::nullopt;
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == npos) end = text.size();
        if (line == lineNumber) return base::TrimmedCopy(text.substr(start, end - start));
        start = end + 1;
        // Only CR directly followed by LF counts as one break, so "a\r\r\nb" has an empty second
        // line.
        if (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n') ++start;
    }
}

ConditionResult EvaluateCondition(const ConditionCheck& check) {
    std::wstring condition = check.condition;
    // Case is ignored when no earlier folder is known, or when the condition used or contains it;
    // otherwise the comparison is exact.
    bool ignoreCase = check.oldInstallFolder.empty();
    if (!check.oldInstallFolder.empty()) {
        if (base::ReplaceAllNoCase(condition, L"<UPGRADEPATH>", check.oldInstallFolder) > 0 ||
            base::ContainsNoCase(condition, check.oldInstallFolder))
            ignoreCase = true;
    }
    const bool exist = base::EqualsNoCase(condition, L"<EXIST>");
    const bool notExist = base::EqualsNoCase(condition, L"<NOTEXIST>");
    // A missing or unreadable value satisfies only <NOTEXIST>.
    if (!check.current) return {notExist, false};
    if (exist) return {true, false};
    if (notExist) return {false, false};

    if (check.isDword) {
        const auto wanted = ParseDword(condition);
        if (!wanted) return {false, true};
        const auto current = ParseDword(*check.current);
        const std::wstring wantedText = std::to_wstring(static_cast<std::int32_t>(*wanted));
        // Matches by number or, failing that, when the current text contains the signed decimal of
        // the condition: condition "4294967295" looks for "-1".
        return {(current && *current == *wanted) || check.current->find(wantedText) != npos, false};
    }
    const bool equal = ignoreCase ? base::EqualsNoCase(*check.current, condition) : *check.current == condition;
    // A containment match, so a current "1.2.3" satisfies condition "1.2".
    return {equal || Contains(*check.current, condition, ignoreCase), false};
}

}  // namespace engine
