// Questions about files and folders that other parts of the installer ask
// before they act: does a file exist, may the current user create items in a
// folder, what encoding does a text file announce.
#pragma once

#include <string>
#include <string_view>

namespace fileio {

// True when the path is found by a directory listing (wildcards match, as in
// the run time's listing), when its attributes can be read, or when reading
// them is refused (access denied, sharing or lock violation: something is
// there).  An empty path exists nowhere.  Never raises.
bool FileExists(std::wstring_view path, bool longPathSupport);

// True when a file (folder false) or a folder (folder true) lies at path.
// A path whose attributes cannot be read because something holds or guards
// it counts as there.  Never raises.
bool PathOfKindExists(std::wstring_view path, bool folder, bool longPathSupport);

enum class WriteTestMode { Subfolder = 1, File = 2, Both = 3 };

// True when the current user may create items in the folder: a test
// subfolder, a test file or both are made and removed again.  A missing
// folder is created for the test and removed afterwards.  Never raises.
bool WriteTest(std::wstring_view folder, WriteTestMode mode, bool longPathSupport);

// "UNICODE-LITTLE", "UNICODE-BIG", "UTF-8" or "ANSI" by the file's first
// bytes; empty when the file cannot be read.
std::wstring DescribeEncoding(std::wstring_view path, bool longPathSupport);

}  // namespace fileio
