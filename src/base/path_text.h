// Paths as text, in the one spelling every comparison uses: the same file can
// be written "C:\App\..\Windows\win.ini", "c:/windows//WIN.INI." or
// "\\?\C:\Windows\win.ini", and a test on the text alone would let one of
// them past a check the others fail.  No file system access: the functions
// work on what is written.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Backslashes only; "\\?\" and "\\?\UNC\" taken off; repeated separators
// merged (but for a UNC path's two leading ones); "." dropped; ".." takes the
// name before it away, never the drive or the server and share; trailing dots
// and blanks of each name dropped, as Windows drops them; no trailing
// backslash but after a drive ("C:\").  Letter case is kept.
std::wstring NormalisePath(std::wstring_view path);

// Whether `path` is `folder` or lies below it, both normalised, in any case.
bool PathIsInside(std::wstring_view path, std::wstring_view folder);

// Whether the path names one place whatever the current folder and drive:
// a drive with its root ("C:\...", "C:/...") or a network or device path
// ("\\server\share", "\\?\C:\...").  "App\x", "\x" (the root of the
// current drive) and "C:x" (the current folder of drive C) depend on where
// the program was started.
bool IsFullPath(std::wstring_view path);

// Whether the last name is one of Windows' device names (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9), with or without an extension: opening such a
// "file" opens the device.
bool IsDeviceName(std::wstring_view path);

}  // namespace base
