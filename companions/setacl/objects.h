// The objects a command acts on: a file, folder or registry key named as
// the setup names it, the name the security API wants for it, and the
// objects below it that a recursive command reaches.
#pragma once

#include <windows.h>
#include <aclapi.h>

#include <functional>
#include <optional>
#include <string>

#include "command.h"

namespace setacl {

struct SecurityObject {
    std::wstring given;   // as named on the command line or in a backup
    std::wstring apiName;  // "MACHINE\SOFTWARE\x" for a key, the path for a file
    SE_OBJECT_TYPE seType = SE_FILE_OBJECT;
    bool container = false;  // a folder or a key: entries on it are inherited below
};

// "HKEY_LOCAL_MACHINE\x", "HKLM\x" ... as the API's "MACHINE\x"; nothing
// for a name that starts with no known hive.
std::optional<std::wstring> RegistryApiName(const std::wstring& key);

// The object itself, then (with recursion) every object below it, each
// handed to `visit`; a visit's non-zero result stops the walk and is
// returned.  Exit codes for what cannot be found or walked.
int WalkObjects(const std::wstring& name, ObjectType type, Recursion recursion,
                const std::function<int(const SecurityObject&)>& visit);

}  // namespace setacl
