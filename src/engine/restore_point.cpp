/*
 * Asks System Restore, through SRSetRestorePointW looked up in srclient.dll, to open a restore
 * point before the installation's changes and to close it after. BeginRestorePoint keeps the
 * sequence number Windows returns in the run state; EndRestorePoint passes it back and then clears
 * it, so End has to follow Begin. RestorePointWanted is the test for whether a point is wanted at
 * all, and every outcome only goes to the log.
 */
#include "engine/restore_point.h"

#include "base/dynamic_api.h"
#include "definition/command_line.h"

namespace engine {

namespace {

// The restore-point request of srclient.dll (its wide form).
#pragma pack(push, 1)
struct RestorePointInfo {
    DWORD eventType;
    DWORD restorePointType;
    INT64 sequenceNumber;
    wchar_t description[256];
};
#pragma pack(pop)
struct StateManagerStatus {
    DWORD status;
    INT64 sequenceNumber;
};
using SetRestorePointFn = BOOL(WINAPI*)(RestorePointInfo*, StateManagerStatus*);

constexpr DWORD kBeginSystemChange = 100;
constexpr DWORD kEndSystemChange = 101;
constexpr DWORD kApplicationInstall = 0;

bool CallSystemRestore(RestorePointInfo& info, StateManagerStatus& status) {
    auto set = base::ResolveSystem<SetRestorePointFn>(L"srclient.dll", "SRSetRestorePointW");
    return set != nullptr && set(&info, &status);
}

void LogWindows8Note(RunState& s) {
    // Windows 8 is version 6.2, so any version from 6.2 up adds the note.
    if (s.os.OsMajor > 6 || (s.os.OsMajor == 6 && s.os.OsMinor >= 2)) {
        s.log.WriteEvent(L" - Note: On Windows 8 or greater OS's, a restore point might not actually have been "
               L"created despite what it says above if a restore point had already been created on "
               L"the system within the previous 24 hours. This is 'by design' functionality of these "
               L"OS's.");
    }
}

}  // namespace

bool RestorePointWanted(const RunState& s) {
    // Later lines override earlier ones: /SRY or a requested point wins over the setting, /SRN and
    // a present builder, and Windows before XP (5.1) turns it off whatever was asked. Example:
    // NoSystemRestore with /SRY on Windows 7 gives true.
    bool skip = s.NoSystemRestore;
    if (definition::HasSwitch(s.CommandLine, L"/SRN") || s.BuilderPresent) skip = true;
    if (definition::HasSwitch(s.CommandLine, L"/SRY") || s.RestorePointRequested) skip = false;
    if (s.os.OsMajor < 5 || (s.os.OsMajor == 5 && s.os.OsMinor == 0)) skip = true;
    return !skip;
}

void BeginRestorePoint(RunState& s) {
    const std::wstring description = L"Installed " + s.ProgramName + s.VersionSuffix;
    s.log.WriteEvent(L" - Create Restore Point: " + description);
    if (s.RestorePointSequence != 0) {
        s.log.WriteEvent(L" - Restore Point creation failed (okay for non-Admins)");
        return;
    }
    RestorePointInfo info{};
    info.eventType = kBeginSystemChange;
    info.restorePointType = kApplicationInstall;
    // Copies at most 255 characters plus the terminator, so a long name is cut to fit.
    lstrcpynW(info.description, description.c_str(), 256);
    StateManagerStatus status{};
    if (CallSystemRestore(info, status)) {
        s.RestorePointSequence = status.sequenceNumber;
        s.log.WriteEvent(L" - Restore Point created successfully");
        LogWindows8Note(s);
    } else {
        s.log.WriteEvent(L" - Restore Point creation failed (okay for non-Admins)");
    }
}

void EndRestorePoint(RunState& s) {
    s.log.WriteEvent(L" - Finalize Restore Point: " + s.ProgramName + s.VersionSuffix + L" Install");
    RestorePointInfo info{};
    info.eventType = kEndSystemChange;
    info.restorePointType = kApplicationInstall;
    info.sequenceNumber = s.RestorePointSequence;
    StateManagerStatus status{};
    // Without a sequence from Begin no call is made and the failure line is logged.
    const bool ok = s.RestorePointSequence != 0 && CallSystemRestore(info, status);
    // Cleared even on failure, so the rollback's RemoveRestorePoint, which skips a zero sequence,
    // leaves this point alone.
    s.RestorePointSequence = 0;
    if (ok) {
        s.log.WriteEvent(L" - Restore Point finalization succeeded");
        LogWindows8Note(s);
    } else {
        s.log.WriteEvent(L" - Restore Point finalization failed (okay for non-Admins)");
    }
    s.log.Write(L"");
}

}  // namespace engine
