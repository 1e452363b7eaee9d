#include "engine/log.h"

#include "engine/driver_phases.h"
#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/text.h"
#include "fileio/log_locations.h"
#include "engine/log_measurements.h"
#include "engine/log_registry.h"

namespace engine {

namespace {

[[noreturn]] void EndNoLogLocation(RunState& s) {
    s.PendingMessage =
        L"Setup Error: The Installation Log file cannot be created.  The program cannot be installed.";
    s.notices.Report(s.PendingMessage, L"The Installation Log file cannot be created.", L"", L"");
    s.notices.End(base::kExitLogNotCreated);
}

void DeleteHelperFiles(const RunState& s) {
    if (!s.TempFolder.empty()) {
        for (const wchar_t* name :
             {L"KVXTEMP.GIF", L"KVXAnimSupport.exe", L"KVXIU.EXE", L"KVX-SetACL.exe"})
            base::DeleteFileQuietly(base::JoinPath(s.TempFolder, name));
        if (!s.UninstallerExeName.empty())
            base::DeleteFileQuietly(base::JoinPath(s.TempFolder, L"S-" + phases::UninstallerName(s)));
    }
    if (!s.UserTempFolder.empty())
        base::DeleteFileQuietly(base::JoinPath(s.UserTempFolder, L"KVX-SetACL.exe"));
}

}  // namespace

void CreateLog(RunState& s) {
    // A second log of the same run must not share its file with the first
    // through two handles: the first is written out and closed.
    if (s.log.IsOpen()) {
        try {
            s.files.Close(s.log.Slot());
        } catch (const base::RuntimeError&) {
            // Its lines are lost either way; the new log starts afresh.
        }
        s.log.UseSlot(0);
    }
    s.LogFileName = fileio::LogFileNameFor(s.ProgramId);
    for (const std::wstring* folder : {&s.TempFolder, &s.SetupFolder, &s.LocalAppDataFolder}) {
        if (!folder->empty()) base::DeleteFileQuietly(base::JoinPath(*folder, s.LogFileName));
    }
    const int slot = s.files.FreeSlot();
    if (slot == 0) EndNoLogLocation(s);
    for (const std::wstring& folder : fileio::LogLocations(s.SetupFolder, s.TempFolder, s.LocalAppDataFolder)) {
        const std::wstring path = base::JoinPath(folder, s.LogFileName);
        try {
            s.files.OpenForOutput(path, slot, fileio::kCodePageAuto, true);
        } catch (const base::RuntimeError&) {
            continue;  // read-only medium, missing folder: the next one
        }
        s.log.UseSlot(slot);
        s.LogPath = path;
        SetLastInstallLogPath(s, s.LogPath);
        return;
    }
    EndNoLogLocation(s);
}

void CloseLog(RunState& s) {
    s.log.FlushQuietly();
    if (!s.LogPath.empty() && !s.InstallFolder.empty() &&
        base::EqualsNoCase(s.LogPath, base::JoinPath(s.InstallFolder, s.LogFileName)))
        ::SetFileAttributesW(s.LogPath.c_str(), FILE_ATTRIBUTE_READONLY);
    DeleteHelperFiles(s);
}

void WriteAbortLog(RunState& s, const std::wstring& text) { WriteAbortLog(s, std::vector<std::wstring>{text}); }

void WriteAbortLog(RunState& s, const std::vector<std::wstring>& lines) {
    CreateLog(s);
    try {
        WriteLogHeader(s, LogHeaderMode::Abort);
        for (const std::wstring& line : lines) s.log.Write(line);
    } catch (const base::RuntimeError&) {
        // The run ends with the caller's own code; a log that could
        // not be completed does not change that.
    }
    CloseLog(s);
}

}  // namespace engine
