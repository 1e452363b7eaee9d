// The registry primitives every part of the installation uses.  Each works
// in the run's registry view (RegistryAccess: read and write masks and view
// width) and returns the Windows error code, 0 for success.  Work on
// HKEY_CURRENT_USER goes to the hive of the user the installation is for
// (UserRegistryRoot), which is not the process's own when an administrator
// installs on behalf of a logged-on standard user.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/run_state.h"

namespace engine {

// A value as ReadValue found it.  REG_SZ and REG_EXPAND_SZ are text,
// REG_DWORD a 32-bit number (also given as decimal text); any other type
// counts as unreadable (status ERROR_UNSUPPORTED_TYPE).
struct RegistryValue {
    LONG status = ERROR_FILE_NOT_FOUND;
    bool isDword = false;
    std::wstring text;
    DWORD number = 0;
    bool read() const { return status == ERROR_SUCCESS; }
};

bool KeyExists(RunState& s, HKEY root, const std::wstring& key);
RegistryValue ReadValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name);

// A value of any type as its stored bytes, so that what a statement deletes
// can be given back exactly, binary data included.
struct RawRegistryValue {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};
// Nothing when the key or the value cannot be read.
std::optional<RawRegistryValue> ReadRawValue(RunState& s, HKEY root, const std::wstring& key,
                                             const std::wstring& name);
// Every value of the key, in the order the registry lists them; empty when
// the key cannot be read.
std::vector<RawRegistryValue> ReadKeyValues(RunState& s, HKEY root, const std::wstring& key);
// Creates the key and its missing parents (non-volatile).
LONG CreateKey(RunState& s, HKEY root, const std::wstring& key);
// Opens the existing key (a missing key is an error) and writes the value.
// A string holding a "%" with another after it is written as REG_EXPAND_SZ,
// so the shell expands the environment variables it names.
LONG SetValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name,
              const std::wstring& text);
LONG SetValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name, DWORD number);
// Deletes `name` below `parent` (parent may be empty: the hive itself).  The
// key must have no subkeys.
LONG DeleteKey(RunState& s, HKEY root, const std::wstring& parent, const std::wstring& name);
LONG DeleteValue(RunState& s, HKEY root, const std::wstring& key, const std::wstring& name);

// Two "%" signs, the second after the first: the text names an environment
// variable and must be stored expandable.
bool IsExpandableText(std::wstring_view text);

}  // namespace engine
