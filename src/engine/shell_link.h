// Writing shortcut files: shell links through the shell's link object and
// Internet shortcuts as text.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

struct ShellLinkFields {
    std::wstring target;
    std::wstring arguments;
    std::wstring iconFile;
    int iconIndex = 0;
    int showCommand = SW_SHOWNORMAL;
    std::wstring description;
};

// Saves a ".lnk" at path; the working folder is the target's folder.  COM
// must be initialised on this thread.  Returns the failing HRESULT or S_OK.
HRESULT SaveShellLink(const std::wstring& path, const ShellLinkFields& fields);

// Writes a ".url" in the setup definition's encoding with its byte-order mark.
void SaveInternetShortcut(RunState& s, const std::wstring& path, const std::wstring& text);

}  // namespace engine
