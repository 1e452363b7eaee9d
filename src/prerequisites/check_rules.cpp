/*
 * Parses the condition texts of prerequisite checks and tests values against them. FindOperator
 * finds the comparison operator around the first '=', and SplitRange turns a ">=" followed by a
 * "<=" into an inclusive range; both parse functions build on these two. File conditions are
 * compared only as versions through base::CompareVersions. Value conditions compare text without
 * regard to case, and use version order only when the non-numeric tails agree. OrGreaterKeys
 * expands a key marked "[ORGREATER]" into a list of numbered candidate keys.
 */
#include "prerequisites/check_rules.h"

#include <cwctype>

#include "base/text.h"
#include "base/version_compare.h"

namespace prerequisites {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Where the first comparison operator of a text starts, and which it is.
struct Operator {
    std::size_t at = std::wstring_view::npos, length = 0;
    Comparison comparison = Comparison::None;
};

// Only the first '=' is examined, so a text with no '=' has no operator: "a>1" and "a<1" both
// parse as None. The character before the '=' is checked before the one after. For "a>=1" the '='
// is at 2, so the operator starts at 1 with length 2. For "a=>1" it starts at the '=' itself,
// index 1.
Operator FindOperator(std::wstring_view text) {
    const std::size_t equals = text.find(L'=');
    if (equals == std::wstring_view::npos) return {};
    const wchar_t before = equals > 0 ? text[equals - 1] : 0;
    const wchar_t after = equals + 1 < text.size() ? text[equals + 1] : 0;
    if (before == L'>') return {equals - 1, 2, Comparison::AtLeast};
    if (before == L'<') return {equals - 1, 2, Comparison::AtMost};
    if (before == L'!') return {equals - 1, 2, Comparison::NotEqual};
    if (after == L'>') return {equals, 2, Comparison::AtLeast};
    if (after == L'<') return {equals, 2, Comparison::AtMost};
    return {equals, 1, Comparison::Equal};
}

// After a ">=" the rest may hold "<=" (or "=<") and the range's top.
void SplitRange(std::wstring_view rest, Comparison& comparison, std::wstring& expected, std::wstring& upper) {
    // Expected is set first so that every operator other than ">=" keeps the whole trimmed rest.
    expected = base::TrimmedCopy(rest);
    if (comparison != Comparison::AtLeast) return;
    // The second operator is searched for in rest only. Rest "1.2<=1.9" finds '=' at 4 with '<'
    // before it, so expected becomes "1.2" and upper "1.9". A second operator other than "<="
    // leaves the whole rest, operator included, in expected.
    const Operator second = FindOperator(rest);
    if (second.comparison != Comparison::AtMost) return;
    comparison = Comparison::Range;
    expected = base::TrimmedCopy(rest.substr(0, second.at));
    upper = base::TrimmedCopy(rest.substr(second.at + second.length));
}

int Compare(std::wstring_view actual, std::wstring_view expected) {
    // 1: actual newer, 0: older, -1: same.
    return base::CompareVersions(actual, expected).result;
}

// Both bounds are inclusive: AtLeast fails only on older (0) and AtMost only on newer (1). Any
// other kind gives false, so callers handle Equal and NotEqual themselves.
bool Ordered(Comparison comparison, int result) {
    switch (comparison) {
    case Comparison::AtLeast: return result != 0;
    case Comparison::AtMost: return result != 1;
    default: return false;
    }
}

// The leading digits and dots, and what follows them (trimmed).
std::pair<std::wstring, std::wstring> NumberAndRest(std::wstring_view text) {
    // For example, " 1.2.3 beta " gives "1.2.3" and "beta", while a text starting with a letter
    // gives an empty number.
    text = base::Trim(text);
    std::size_t n = 0;
    while (n < text.size() && (IsDigit(text[n]) || text[n] == L'.')) ++n;
    return {std::wstring(text.substr(0, n)), base::TrimmedCopy(text.substr(n))};
}

bool OrderedText(Comparison comparison, std::wstring_view content, std::wstring_view expected) {
    // Texts that are equal, ignoring case and surrounding space, pass both ordered comparisons
    // before any splitting.
    if (base::EqualsNoCase(base::Trim(content), base::Trim(expected))) return true;
    const auto [contentNumber, contentRest] = NumberAndRest(content);
    const auto [expectedNumber, expectedRest] = NumberAndRest(expected);
    // The tails must both be empty or agree without regard to case. "5 SP1" against "4 SP1"
    // compares 5 with 4, but "5 SP1" against "4" fails outright.
    if (contentRest.empty() != expectedRest.empty()) return false;
    if (!contentRest.empty() && !base::EqualsNoCase(contentRest, expectedRest)) return false;
    // A side without leading digits cannot be ordered, so it fails.
    if (contentNumber.empty() || expectedNumber.empty()) return false;
    return Ordered(comparison, Compare(contentNumber, expectedNumber));
}

}  // namespace

FileCondition ParseFileCondition(std::wstring_view text) {
    FileCondition condition;
    const Operator op = FindOperator(text);
    if (op.comparison == Comparison::None) {
        condition.path = base::TrimmedCopy(text);
        return condition;
    }
    // Everything before the operator, trimmed, is the path: "C:\a.dll >= 1.0" gives path
    // "C:\a.dll".
    condition.path = base::TrimmedCopy(text.substr(0, op.at));
    condition.comparison = op.comparison;
    SplitRange(text.substr(op.at + op.length), condition.comparison, condition.expected, condition.upper);
    return condition;
}

bool VersionSatisfies(const FileCondition& condition, std::wstring_view version) {
    switch (condition.comparison) {
    case Comparison::None: return true;
    // Equal and NotEqual rely on the -1 "same" result of Compare. Range needs both inclusive
    // bounds to hold.
    case Comparison::Equal: return Compare(version, condition.expected) == -1;
    case Comparison::NotEqual: return Compare(version, condition.expected) != -1;
    case Comparison::AtLeast:
    case Comparison::AtMost: return Ordered(condition.comparison, Compare(version, condition.expected));
    case Comparison::Range:
        return Ordered(Comparison::AtLeast, Compare(version, condition.expected)) &&
               Ordered(Comparison::AtMost, Compare(version, condition.upper));
    }
    return false;
}

ValueCondition ParseValueCondition(std::wstring_view text) {
    ValueCondition condition;
    const std::wstring_view trimmed = base::Trim(text);
    const Operator op = FindOperator(trimmed);
    // An operator counts only at the very start of the trimmed text. Otherwise, as with "a=b", the
    // whole text is the expected value under the default Equal comparison.
    if (op.comparison == Comparison::None || op.at != 0) {
        condition.expected = std::wstring(trimmed);  // a bare expected text
        return condition;
    }
    condition.comparison = op.comparison;
    // Since op.at is 0 here, the rest begins right after the operator.
    SplitRange(trimmed.substr(op.length), condition.comparison, condition.expected, condition.upper);
    return condition;
}

bool ValueSatisfies(const ValueCondition& condition, std::wstring_view content) {
    switch (condition.comparison) {
    case Comparison::None:
    // ParseValueCondition never yields None, but None is treated as equality here. Expected is
    // already trimmed by the parser.
    case Comparison::Equal: return base::EqualsNoCase(base::Trim(content), condition.expected);
    case Comparison::NotEqual: return !base::EqualsNoCase(base::Trim(content), condition.expected);
    case Comparison::AtLeast:
    case Comparison::AtMost: return OrderedText(condition.comparison, content, condition.expected);
    case Comparison::Range:
        return OrderedText(Comparison::AtLeast, content, condition.expected) &&
               OrderedText(Comparison::AtMost, content, condition.upper);
    }
    return false;
}

std::vector<std::wstring> OrGreaterKeys(std::wstring_view key) {
    constexpr std::wstring_view kMarker = L"[ORGREATER]";
    const std::wstring_view trimmed = base::Trim(key);
    // Without the marker, the trimmed key is the only candidate.
    if (!base::EndsWithNoCase(trimmed, kMarker)) return {std::wstring(trimmed)};
    const std::wstring base = base::TrimmedCopy(trimmed.substr(0, trimmed.size() - kMarker.size()));
    // Only the last backslash-separated component is searched for a number. A component without
    // digits yields just the key with the marker removed.
    const std::size_t slash = base.rfind(L'\\');
    const std::size_t componentAt = slash == std::wstring::npos ? 0 : slash + 1;
    const std::wstring_view component = std::wstring_view(base).substr(componentAt);
    std::size_t start = 0;
    while (start < component.size() && !IsDigit(component[start])) ++start;
    if (start == component.size()) return {base};
    std::size_t end = start;
    while (end < component.size() && IsDigit(component[end])) ++end;
    const std::wstring before = base.substr(0, componentAt) + std::wstring(component.substr(0, start));
    const int major = std::stoi(std::wstring(component.substr(start, end - start)));
    std::vector<std::wstring> keys;
    // A minor part is used only when the major's digits are followed by '.' and a digit. Base
    // "S\App7.3" gives App7.3 to App7.23, then App8.0 to App8.23, and so on up to App26.23: 21 +
    // 19×24 = 477 keys.
    if (end + 1 < component.size() && component[end] == L'.' && IsDigit(component[end + 1])) {
        std::size_t minorEnd = end + 1;
        while (minorEnd < component.size() && IsDigit(component[minorEnd])) ++minorEnd;
        const int minor = std::stoi(std::wstring(component.substr(end + 1, minorEnd - end - 1)));
        const std::wstring after(component.substr(minorEnd));
        for (int a = major; a <= major + 19; ++a)
            for (int b = a == major ? minor : 0; b <= minor + 20; ++b)
                keys.push_back(before + std::to_wstring(a) + L"." + std::to_wstring(b) + after);
    } else {
        const std::wstring after(component.substr(end));
        // "S\App7" gives App7 to App27, which is 21 keys. Any text after the digits, as in
        // "App7x", is kept after each number.
        for (int n = major; n <= major + 20; ++n) keys.push_back(before + std::to_wstring(n) + after);
    }
    return keys;
}

}  // namespace prerequisites
