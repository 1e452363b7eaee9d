#include "fileio/log_locations.h"

namespace fileio {

std::wstring LogFileNameFor(std::wstring_view programId) {
    return L"Install Log-" + std::wstring(programId) + L".txt";
}

std::vector<std::wstring> LogLocations(std::wstring_view setupFolder, std::wstring_view tempFolder,
                                       std::wstring_view localAppDataFolder) {
    std::vector<std::wstring> folders;
    // The containment test is a plain substring test, as the folder texts
    // come from the same sources; an unknown temporary folder contains
    // nothing (an empty text would otherwise be found in every folder).
    const bool setupInTemp =
        !tempFolder.empty() && setupFolder.find(tempFolder) != std::wstring_view::npos;
    if (!setupFolder.empty() && !setupInTemp) folders.emplace_back(setupFolder);
    if (!tempFolder.empty()) folders.emplace_back(tempFolder);
    if (!localAppDataFolder.empty()) folders.emplace_back(localAppDataFolder);
    return folders;
}

std::wstring KeptLogName(bool patch) {
    return patch
               ? L"KVXLastInstallLog-Patch.txt"
               : L"KVXLastInstallLog.txt";
}

}  // namespace fileio
