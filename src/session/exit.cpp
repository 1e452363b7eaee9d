#include "session/exit.h"

#include "base/errors.h"
#include "base/text.h"
#include "session/audio.h"
#include "session/command_line.h"
#include "base/file_system.h"
#include "engine/run_program.h"

namespace session {

void ExitSetup(Session& s) { throw base::SetupExit{s.ExitCode}; }

void ExitWith(Session& s, int exitCode) {
    s.ExitCode = exitCode;
    ExitSetup(s);
}

namespace {

void DeleteQuietly(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

void DeleteHelperFiles(const Session& s) {
    if (s.TempFolder.empty()) return;
    for (const wchar_t* name : {L"KVXTICA5.GIF", L"KVXAnimSupport.exe", L"KVXIU.EXE", L"KVXTEMP.GIF",
                                L"KVX-SetACL.exe", L"kvxun-if.dat", L"kvxun-cf.dat"}) {
        DeleteQuietly(base::JoinPath(s.TempFolder, name));
    }
    if (!s.UninstallerExeName.empty())
        DeleteQuietly(base::JoinPath(s.TempFolder, L"S-" + s.UninstallerExeName));
    if (!s.UserTempFolder.empty()) DeleteQuietly(base::JoinPath(s.UserTempFolder, L"KVX-SetACL.exe"));
    DeleteQuietly(base::JoinPath(s.TempFolder, L"kvxiuinterproc.dat"));
}

void OpenLogInNotepad(const Session& s) {
    std::wstring notepad = base::JoinPath(s.WindowsFolder, L"notepad.exe");
    std::wstring commandLine = L"\"" + notepad + L"\" \"" + s.LogPath + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (::CreateProcessW(notepad.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &si, &pi)) {
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
}

}  // namespace

void RunExitCleanup(Session& s) {
    try {
        DeleteHelperFiles(s);
        if (s.AudioState == 1) StopAudio(s);
        engine::ReleaseMediumIntegrityLauncher(s);
        s.files.CloseAll();
        if ((HasSwitch(s.CommandLine, L"/SHOWLOG") || s.ShowLogAtExit) && !s.LogPath.empty())
            OpenLogInNotepad(s);
        if (!s.DesignatedTempFolder.empty()) base::RemoveFolderTree(s.DesignatedTempFolder);
    } catch (const base::RuntimeError&) {
        // Nothing at the very end may stop the process from reporting its code.
    }
}

}  // namespace session
