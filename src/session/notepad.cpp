#include "session/notepad.h"

#include <windows.h>

#include "base/handles.h"

namespace session {

bool StartNotepad(const std::wstring& notepadPath, const std::wstring& file) {
    // Quoted, so a log path with blanks ("Install Log-...") is one argument.
    std::wstring commandLine = L"\"" + notepadPath + L"\" \"" + file + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    // In its own folder: Notepad stays open after the setup has ended and
    // must not hold the folder the setup ran from (a one-file package's
    // unpacked folder is removed then).
    const std::wstring folder = notepadPath.substr(0, notepadPath.find_last_of(L'\\'));
    if (!::CreateProcessW(notepadPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, folder.c_str(), &si, &pi))
        return false;
    base::KernelHandle process(pi.hProcess);
    base::KernelHandle thread(pi.hThread);
    return true;
}

}  // namespace session
