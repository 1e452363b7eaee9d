// Small text helpers shared by every part of the program.  Keys, markers,
// switches and file names are matched by upper-casing both sides, so all
// case-insensitive comparisons go through UpperCase.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

std::wstring UpperCase(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
bool ContainsNoCase(std::wstring_view haystack, std::wstring_view needle);
// Position of needle in haystack ignoring case, or npos.
std::size_t FindNoCase(std::wstring_view haystack, std::wstring_view needle, std::size_t from = 0);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix);

// Trims blanks and tabs (the definition file's white space) from both ends.
std::wstring_view Trim(std::wstring_view text);
std::wstring TrimmedCopy(std::wstring_view text);

// Folder fields never keep a trailing backslash.
std::wstring WithoutTrailingBackslash(std::wstring_view folder);
// Joins a folder and a name with exactly one backslash between them.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);
// The path is the folder itself or lies below it (ignoring case and a
// trailing backslash); "C:\Program Files (x86)" is not inside "C:\Program Files".
bool IsPathInside(std::wstring_view path, std::wstring_view folder);

// Replaces every occurrence of `what` (ignoring case) by `with`; the search
// goes on after each inserted text, so a value that holds `what` itself is
// never replaced again.  Returns the number of replacements.
std::size_t ReplaceAllNoCase(std::wstring& text, std::wstring_view what, std::wstring_view with);

std::wstring Widen(std::string_view ascii);

// A whole decimal number with an optional sign, blanks around it allowed;
// nothing when the text holds anything else or does not fit in 64 bits.
std::optional<std::int64_t> ParseInteger(std::wstring_view text);

}  // namespace base
