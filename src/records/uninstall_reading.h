// The uninstaller's command line.  The records it reads are the journal's
// stored forms (journal/installed_record.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace records {

struct UninstallerCommand {
    std::wstring definitionPath;  // quoted or not on the command line
    bool automatic = false;       // "/AUTO"
    bool noQuestions = false;     // "/NS"
    bool keepRegistry = false;    // "/NR"
    std::wstring procRegFolder;   // "/PROCREG:" + folder
    bool placePermissionTool = false;  // "/GETSETACL" alone: hand out the permission tool
    // The uninstaller's own clean-up copy: wait for this process to end,
    // then delete the paths that follow (files first, folders when empty).
    unsigned long cleanupAfterProcess = 0;
    std::vector<std::wstring> cleanupPaths;
};

// The arguments after the program's own name.
UninstallerCommand ParseUninstallerCommand(std::wstring_view arguments);

}  // namespace records
