/*
 * Decides whether a patch applies, runs it into the found installation and ends the run.
 * PatchInstalled looks for the patch's uninstall key under both registry views, then, with
 * Patch5xFormatFlag set, in the found folder's patch record. CheckPatchReadiness turns that and
 * the found product into a verdict. RunPatchInstall points the install folder at the found folder
 * and times the install. EndPatchRun closes the log, shows the message or restarts, and ends with
 * the exit code.
 */
#include "engine/patch_run.h"

#include "base/exit_codes.h"
#include "base/notices.h"
#include "definition/command_line.h"
#include "engine/install_run.h"
#include "engine/patch_record.h"
#include "prerequisites/restart.h"

namespace engine {

using definition::LangString;

namespace {

bool PatchInstalled(RunState& s) {
    const std::wstring name = s.ProgramName + s.VersionSuffix;
    const std::wstring key = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\" + name;
    const auto exists = [&key](HKEY root) {
        // Both the 32-bit and the 64-bit view are tried, so the key is found whichever view holds
        // it.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            HKEY opened = nullptr;
            if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &opened) == ERROR_SUCCESS) {
                ::RegCloseKey(opened);
                return true;
            }
        }
        return false;
    };
    // The machine-wide key is skipped when InstallScope is 2; the current user's key is always
    // looked at.
    if ((s.InstallScope != 2 && exists(HKEY_LOCAL_MACHINE)) || exists(HKEY_CURRENT_USER)) return true;
    // The patch record is only read with a found folder and Patch5xFormatFlag set. A record that
    // cannot be read counts as not installed.
    if (s.FoundFolder.empty() || !s.Patch5xFormatFlag) return false;
    try {
        return PatchNameRecorded(ReadPatchRecord(s, s.FoundFolder), name);
    } catch (const base::RuntimeError&) {
        return false;
    }
}

}  // namespace

PatchReadiness CheckPatchReadiness(RunState& s) {
    if (PatchInstalled(s)) return PatchReadiness::AlreadyInstalled;
    // Nothing was patched: a caller must never take such a run for one that
    // applied the patch.
    if (s.FoundProduct.empty()) return PatchReadiness::NothingToPatch;
    return PatchReadiness::Ready;
}

DWORD RunPatchInstall(RunState& s) {
    s.InstallRunning = true;
    s.InstallFolder = s.FoundFolder;
    const DWORD start = ::GetTickCount();
    RunInstall(s, base::kExitPatchError);
    // Unsigned subtraction still gives the right milliseconds when GetTickCount wraps once during
    // the install.
    return ::GetTickCount() - start;
}

void EndPatchRun(RunState& s) {
    s.notices.CloseLog();
    s.notices.FinishLog();
    std::wstring message = s.LangText(LangString::PatchInstalled);
    // A wanted restart puts its text in front of the patch message, so both reach the user in one
    // notice.
    if (s.RestartWanted()) {
        message = s.LangText(LangString::RestartRequired) + L"\r\n" + message;
        s.RestartOffer = true;
    }
    if (s.RunMode == definition::RunMode::Wizard) {
        s.notices.Show(message, L"");
    } else if (s.RestartWanted()) {
        // Without a wizard a restart happens at once unless /IU or /NORESTART defers it.
        if (definition::HasSwitch(s.CommandLine, L"/IU") || definition::HasSwitch(s.CommandLine, L"/NORESTART"))
            s.RestartDeferred = true;
        else prerequisites::RestartComputer(s.os);
    }
    s.RestartOffer = false;
    // A deferred restart only replaces a success code; an error code stays as it is.
    if (s.RestartDeferred && s.ExitCode == base::kExitSuccess) s.ExitCode = base::kExitRestartNeeded;
    s.notices.End(s.ExitCode);
}

}  // namespace engine
