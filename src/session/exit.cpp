#include "session/exit.h"

#include "engine/driver_phases.h"
#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "engine/run_program.h"
#include "session/audio.h"
#include "session/notepad.h"

namespace session {

void ExitSetup(Session& s) {
    // The log reaches its file before anything else of the ending can fail.
    s.log.FlushQuietly();
    throw base::SetupExit{s.ExitCode};
}

void ExitWith(Session& s, int exitCode) {
    s.ExitCode = exitCode;
    ExitSetup(s);
}

namespace {

void DeleteHelperFiles(const Session& s) {
    if (s.TempFolder.empty()) return;
    for (const wchar_t* name : {L"KVXTICA5.GIF", L"KVXAnimSupport.exe", L"KVXIU.EXE", L"KVXTEMP.GIF",
                                L"KVX-SetACL.exe", L"kvxun-if.dat", L"kvxun-cf.dat"}) {
        base::DeleteFileQuietly(base::JoinPath(s.TempFolder, name));
    }
    if (!s.UninstallerExeName.empty())
        base::DeleteFileQuietly(base::JoinPath(s.TempFolder, L"S-" + engine::phases::UninstallerName(s)));
    if (!s.UserTempFolder.empty())
        base::DeleteFileQuietly(base::JoinPath(s.UserTempFolder, L"KVX-SetACL.exe"));
    base::DeleteFileQuietly(base::JoinPath(s.TempFolder, L"kvxiuinterproc.dat"));
}

// Each step of the ending runs even when an earlier one failed: a sound that
// cannot be stopped must not keep the log from being written out.
template <typename Step>
void Ignoring(Step step) {
    try {
        step();
    } catch (const base::RuntimeError&) {
    }
}

}  // namespace

void RunExitCleanup(Session& s) {
    Ignoring([&] { DeleteHelperFiles(s); });
    Ignoring([&] {
        if (s.AudioState == 1) StopAudio(s);
    });
    Ignoring([&] { engine::ReleaseMediumIntegrityLauncher(s); });
    Ignoring([&] { s.files.CloseAll(); });
    s.log.UseSlot(0);
    if ((definition::HasSwitch(s.CommandLine, L"/SHOWLOG") || s.ShowLogAtExit) && !s.LogPath.empty())
        StartNotepad(base::JoinPath(s.WindowsFolder, L"notepad.exe"), s.LogPath);
    Ignoring([&] {
        if (!s.DesignatedTempFolder.empty()) base::RemoveFolderTree(s.DesignatedTempFolder);
    });
}

}  // namespace session
