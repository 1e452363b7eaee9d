// Paths as they are handed to the system.  Paths of 260 characters and more
// only work with the "\\?\" prefix; a network path takes the "\\?\UNC\"
// form.  The prefix switches off the system's own path clean-up, so it is
// added only where it is needed.
#pragma once

#include <string>
#include <string_view>

namespace fileio {

inline constexpr std::size_t kLongPathThreshold = 260;

// With long-path support on, a path of at least 260 characters that holds
// no "\\?\" yet gets it.  With it off, a "\\?\" prefix is taken away again
// ("\\?\UNC\server\share" becomes "\\server\share").
std::wstring SystemPath(std::wstring_view path, bool longPathSupport);

// Length of the part that cannot be removed by going to the parent folder:
// "C:\" (3), "C:" (2), "\\server\share" and their "\\?\" forms.  0 for a
// relative path.
std::size_t PathRootLength(std::wstring_view path);

// The folder that holds path (without trailing backslash, except that a drive
// root keeps it: "C:\"); empty when path is a root or has no parent.
std::wstring ParentFolder(std::wstring_view path);

}  // namespace fileio
