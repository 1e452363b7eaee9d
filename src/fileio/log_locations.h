// Where the installation log goes and what its files are called.  Pure
// decisions, kept apart from the calls that create and copy the files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fileio {

// "Install Log-" + ProgramId + ".txt".
std::wstring LogFileNameFor(std::wstring_view programId);

// The folders tried for a new log, in order: the setup folder, unless it lies
// inside the temporary folder (a package unpacked there would otherwise keep
// its log among the unpacked files); then the temporary folder; then the
// local application-data folder.  A folder that is not known is left out.
std::vector<std::wstring> LogLocations(std::wstring_view setupFolder, std::wstring_view tempFolder,
                                       std::wstring_view localAppDataFolder);

// The name of the copy kept in the installation folder: a patch keeps a
// separate one, so it does not replace the log of the installation it
// patched.
std::wstring KeptLogName(bool patch);

}  // namespace fileio
