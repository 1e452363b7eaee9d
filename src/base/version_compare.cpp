/*
 * Orders two version texts by a numeric part first and a suffix second. Split separates the two,
 * Components cuts the number into four pieces, and CompareVersions pads each piece of both sides
 * to a common width, so a plain string comparison of the joined digits orders the numbers. Only
 * when those digits are equal does CompareSuffixes decide, on trimmed lower-case suffixes. The
 * result also carries the split texts for the log.
 */
#include "base/version_compare.h"

#include <array>
#include <cwctype>

#include "base/text.h"

namespace base {

namespace {

struct SplitVersion {
    std::wstring numeric;
    std::wstring suffix;
};

// Digits and dots make the number until the first character that is
// neither they nor a blank; everything else belongs to the suffix.
SplitVersion Split(std::wstring_view text) {
    SplitVersion v;
    bool ended = false;
    for (wchar_t c : text) {
        if (!ended && ((c >= L'0' && c <= L'9') || c == L'.')) {
            v.numeric += c;
        } else {
            v.suffix += c;
            // A blank does not end the number: "1.2 beta" gives the number "1.2" and the suffix "
            // beta", blank included.
            if (c != L' ') ended = true;
        }
    }
    // A bare number becomes its first component: "5" reads as "5.0".
    if (v.numeric.find(L'.') == std::wstring::npos) v.numeric += L".0";
    return v;
}

// At most four components: before the first dot, between the first three
// dots, and the text after the last dot in the first component still empty.
std::array<std::wstring, 4> Components(const std::wstring& numeric) {
    std::array<std::wstring, 4> parts;
    std::array<std::size_t, 3> dots{std::wstring::npos, std::wstring::npos, std::wstring::npos};
    std::size_t found = 0;
    for (std::size_t i = 0; i < numeric.size() && found < 3; ++i)
        if (numeric[i] == L'.') dots[found++] = i;
    parts[0] = numeric.substr(0, dots[0]);
    // An empty leading part, as in ".5", counts as 0.
    if (parts[0].empty()) parts[0] = L"0";
    if (dots[1] != std::wstring::npos) parts[1] = numeric.substr(dots[0] + 1, dots[1] - dots[0] - 1);
    if (dots[2] != std::wstring::npos) parts[2] = numeric.substr(dots[1] + 1, dots[2] - dots[1] - 1);
    // The text after the last dot fills the first empty slot, so "1.2.3.4.5" gives 1, 2, 3 and 5,
    // and "1.2" gives 1 and 2 with the rest empty.
    const std::wstring last = numeric.substr(numeric.rfind(L'.') + 1);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty()) {
            parts[i] = last;
            break;
        }
    }
    for (std::wstring& p : parts) p = base::TrimmedCopy(p);
    return parts;
}

std::wstring WithoutLeadingZeros(const std::wstring& digits) {
    const std::size_t first = digits.find_first_not_of(L'0');
    return first == std::wstring::npos ? L"0" : digits.substr(first);
}

std::wstring Lower(std::wstring_view text) {
    std::wstring out(base::Trim(text));
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

bool Has(const std::wstring& text, std::wstring_view part) { return text.find(part) != std::wstring::npos; }

int CompareSuffixes(const std::wstring& source, const std::wstring& target) {
    // Results as in VersionComparison: 1 source newer, 0 source older, -1 the same.
    if (source == target) return -1;
    // Alpha sorts below beta and below no suffix; each test needs the word exactly on one side and
    // finds it anywhere in the text on the other.
    if (source == L"alpha" && (target.empty() || Has(target, L"beta"))) return 0;
    if (source == L"beta") {
        if (Has(target, L"alpha")) return 1;
        if (target.empty()) return 0;
    }
    if (target == L"alpha" && (Has(source, L"beta") || source.empty())) return 1;
    if (target == L"beta") {
        if (Has(source, L"alpha")) return 0;
        if (source.empty()) return 1;
    }
    // Any other suffix sorts below no suffix; two such suffixes order by their upper-cased text,
    // so "rc1" is older than "rc2".
    if (source.empty()) return 1;
    if (target.empty()) return 0;
    const int order = base::UpperCase(source).compare(base::UpperCase(target));
    return order > 0 ? 1 : order < 0 ? 0 : -1;
}

}  // namespace

VersionComparison CompareVersions(std::wstring_view source, std::wstring_view target) {
    const SplitVersion s = Split(source);
    const SplitVersion t = Split(target);
    std::array<std::wstring, 4> sp = Components(s.numeric);
    std::array<std::wstring, 4> tp = Components(t.numeric);
    std::wstring sDigits, tDigits;
    for (std::size_t i = 0; i < 4; ++i) {
        // Padding per component: "1.10" against "1.9" gives "110" and "109", so the source is
        // newer although "1.9" sorts higher as text.
        const std::size_t width = std::max(sp[i].size(), tp[i].size());
        sDigits += std::wstring(width - sp[i].size(), L'0') + sp[i];
        tDigits += std::wstring(width - tp[i].size(), L'0') + tp[i];
    }
    VersionComparison c;
    c.sourceNumber = WithoutLeadingZeros(sDigits);
    c.targetNumber = WithoutLeadingZeros(tDigits);
    c.sourceSuffix = s.suffix;
    c.targetSuffix = t.suffix;
    // The texts keep the ".0" that Split added, and the suffix with its blanks.
    c.sourceText = s.numeric + s.suffix;
    c.targetText = t.numeric + t.suffix;
    // Equal-length digit strings order as their numbers do, however long.
    if (sDigits != tDigits) c.result = sDigits > tDigits ? 1 : 0;
    else c.result = CompareSuffixes(Lower(s.suffix), Lower(t.suffix));
    return c;
}

}  // namespace base
