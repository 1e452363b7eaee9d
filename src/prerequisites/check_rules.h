// The grammar and comparisons of a custom prerequisite's checks: file
// conditions with versions, registry value conditions, and the keys an
// "[ORGREATER]" key stands for.  Pure: no Windows call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace prerequisites {

enum class Comparison { None, Equal, AtLeast, AtMost, NotEqual, Range };

// "path", "path=1.2", "path>=1.2" (also "=>"), "path<=1.2" (also "=<"),
// "path!=1.2", "path>=1.2<=1.9".
struct FileCondition {
    std::wstring path;
    Comparison comparison = Comparison::None;
    std::wstring expected, upper;  // upper: the range's second version
};
FileCondition ParseFileCondition(std::wstring_view text);

// The file's version against the condition (version comparison of the file
// installation).
bool VersionSatisfies(const FileCondition& condition, std::wstring_view version);

// A registry "<IF>" part: "text" or "=text", ">=a", "<=a", "!=a", ">=a<=b".
struct ValueCondition {
    Comparison comparison = Comparison::Equal;
    std::wstring expected, upper;
};
ValueCondition ParseValueCondition(std::wstring_view text);

// Equality is a text comparison without regard to case; the ordered
// comparisons take equal texts as passing, else compare the leading
// digits-and-dots parts as versions when the rest of both texts agrees.
bool ValueSatisfies(const ValueCondition& condition, std::wstring_view content);

// The keys tried for a key ending in "[ORGREATER]" (marker removed), in
// order: a last component holding a.b gives majors a to a+19 with minors b
// to b+20 for a and 0 to b+20 above it; a whole number n gives n to n+20.
// A key without the marker is the only candidate.
std::vector<std::wstring> OrGreaterKeys(std::wstring_view key);

}  // namespace prerequisites
