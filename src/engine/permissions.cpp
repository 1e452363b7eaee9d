/*
 * Runs the permission phase. The uninstaller is first run to extract the permission tool into the
 * temp folder. Each permission item then becomes a tool command that is run hidden. Unless
 * AclNoAutoRestore is set, BackupPermissions first saves the object's current permissions to a
 * numbered file under UninstData and returns the command that restores them. Commands naming the
 * current user's hive run through a copy of the tool in the user's temp folder as the logged-on
 * user, with their files copied back. Items meant for removal, and items whose restore is kept,
 * get When and CustomLine rewritten.
 */
#include "engine/permissions.h"

#include "base/message_pump.h"
#include "base/text.h"
#include "definition/language_strings.h"
#include "engine/account_names.h"
#include "engine/create_folder.h"
#include "engine/driver_phases.h"
#include "engine/permission_commands.h"
#include "engine/run_program.h"
#include "engine/user_launch.h"
#include "fileio/code_pages.h"
#include "records/companions.h"

namespace engine {

namespace {

constexpr wchar_t kNoTool[] = L" - ERROR: Could not find/run KVX-SetACL. No permissions have been changed.";
constexpr wchar_t kNoUserCopy[] =
    L" - Unable to work with non-admin folders/files for impersonation. Skipping item.";

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring ToolPath(const std::wstring& folder) { return base::JoinPath(folder, records::kPermissionToolName); }

CurrentUser CurrentUserOf(const RunState& s) {
    return {s.ImpersonateUser, s.LoggedOnUserName, s.ProcessAccountName};
}

// Objects in the logged-on user's own hive are changed as that user: an
// elevated setup working for a standard user would otherwise reach its own
// HKEY_CURRENT_USER.
bool ForLoggedOnUser(const RunState& s, const std::wstring& command) {
    const std::wstring upper = base::UpperCase(command);
    // All four must hold: the command mentions HKEY_CURRENT_USER or HKCU in any case,
    // impersonation is on, a logged-on user name is known and a user temp folder is set.
    return (upper.find(L"HKEY_CURRENT_USER") != std::wstring::npos || upper.find(L"HKCU") != std::wstring::npos) &&
           s.ImpersonateUser && !base::Trim(s.LoggedOnUserName).empty() && !s.UserTempFolder.empty();
}

// The tool copy the logged-on user can run; false when there is none.
bool UserToolCopy(const RunState& s) {
    const std::wstring copy = ToolPath(s.UserTempFolder);
    // When the user's temp folder is the setup's own, the tool is already there. Otherwise it is
    // copied once and never over an existing copy.
    if (!base::EqualsNoCase(base::WithoutTrailingBackslash(s.UserTempFolder),
                            base::WithoutTrailingBackslash(s.TempFolder)) &&
        ::GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES)
        ::CopyFileW(ToolPath(s.TempFolder).c_str(), copy.c_str(), TRUE);
    // The result is whether the copy exists afterwards, so a failed copy makes this false.
    return ::GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The tool's output file: read, then deleted.
std::wstring TakeOutput(RunState& s, const std::wstring& path) {
    std::wstring text;
    // A missing or unreadable output file gives empty text; the file is deleted either way.
    try {
        text = s.files.GetContents(path, fileio::kCodePageAuto).text;
    } catch (const base::RuntimeError&) {
    }
    ::DeleteFileW(path.c_str());
    return text;
}

// Runs the tool as the setup; nothing when it could not be started.
std::optional<unsigned long> RunTool(RunState& s, const std::wstring& arguments) {
    // Pending window messages are handled before the launch and its wait.
    base::PumpPendingMessages();
    machine::LaunchRequest request;
    request.program = ToolPath(s.TempFolder);
    request.arguments = arguments;
    request.show = SW_HIDE;
    request.method = machine::LaunchMethod::ShellWithHandle;
    const machine::LaunchResult result = RunProgram(s, request);
    // Not started gives nothing; callers then log kNoTool.
    if (!result.started) return std::nullopt;
    return result.exitCode;
}

// Runs the user's copy of the tool as the logged-on user; its output file
// ends up at `output`.
std::optional<unsigned long> RunToolAsUser(RunState& s, const std::wstring& command,
                                           const std::wstring& userOutput, const std::wstring& output) {
    base::PumpPendingMessages();
    // The log goes to the user's temp folder, where the logged-on user can write. It is then
    // copied to `output` for TakeOutput, and the exit code is taken from LastExitCode.
    if (!RunAsLoggedOnUser(s, ToolPath(s.UserTempFolder), command + L" -log " + Quoted(userOutput), s.UserTempFolder,
                           true, true))
        return std::nullopt;
    ::CopyFileW(userOutput.c_str(), output.c_str(), FALSE);
    ::DeleteFileW(userOutput.c_str());
    return s.LastExitCode;
}

std::wstring UninstallDataFolder(const RunState& s) { return base::JoinPath(s.InstallFolder, L"UninstData"); }

}  // namespace

std::wstring BackupPermissions(RunState& s, const std::wstring& command, int& backupCount) {
    const auto plan = PlanBackup(command);
    // A command PlanBackup cannot read gets no backup and an empty restore.
    if (!plan) return L"";
    const std::wstring folder = UninstallDataFolder(s);
    if (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateFolder(s, folder, nullptr, 1, false, false, 0);
    // backupCount numbers backups across all items, giving kvxaclrest1.dat, kvxaclrest2.dat and so
    // on.
    ++backupCount;
    const std::wstring name = L"kvxaclrest" + std::to_wstring(backupCount) + L".dat";
    const std::wstring backup = base::JoinPath(folder, name);
    // Listed for removal before the tool runs, even if the backup then fails.
    s.items.ExtraUninstallFiles.push_back(backup);
    const std::wstring output =
        base::JoinPath(s.TempFolder, L"KVX-SetACLoutput" + std::to_wstring(backupCount) + L".dat");

    std::wstring command0 = BackupCommand(*plan, backup);
    // Decided on the backup command, whose object text is the change command's.
    const bool asUser = ForLoggedOnUser(s, command0 + L" -log " + Quoted(output));
    std::optional<unsigned long> code;
    if (asUser) {
        if (!UserToolCopy(s)) {
            s.log.WriteEvent(kNoUserCopy);
            return L"";
        }
        s.log.WriteEvent(L" - Performing as non-admin");
        // As the user, the backup is written into the user's temp folder first and is copied into
        // UninstData only once the tool ran.
        const std::wstring userBackup = base::JoinPath(s.UserTempFolder, name);
        const std::wstring userCommand = BackupCommand(*plan, userBackup);
        s.log.WriteEvent(L" - Attempting to back up security permissions using these settings: " + userCommand);
        code = RunToolAsUser(s, userCommand,
                             base::JoinPath(s.UserTempFolder, L"KVX-SetACLoutput" + std::to_wstring(backupCount) + L".dat"),
                             output);
        if (code) {
            ::CopyFileW(userBackup.c_str(), backup.c_str(), FALSE);
            ::DeleteFileW(userBackup.c_str());
        }
    } else {
        s.log.WriteEvent(L" - Attempting to back up security permissions using these settings: " + command0);
        code = RunTool(s, command0 + L" -log " + Quoted(output));
    }
    if (!code) {
        ::DeleteFileW(output.c_str());
        s.log.WriteEvent(kNoTool);
        return L"";
    }
    // The output text can turn an exit code of 0 into 99 here.
    const unsigned long result = WithAccessDenied(*code, TakeOutput(s, output));
    const std::wstring restore = RestoreCommand(backup, asUser);
    // A clean 0 returns the restore. 99 returns none, since nothing was backed up. Any other code
    // is logged as a possible failure but still returns the restore.
    if (result == 0) {
        s.log.WriteEvent(L" - Success backing up security permissions");
        return restore;
    }
    if (result == 99) {
        s.log.WriteEvent(L" - Failure or possible failure backing up security permissions - return error code: 99 (access is denied)");
        return L"";
    }
    s.log.WriteEvent(L" - Failure or possible failure backing up security permissions - return error code: " +
                                  std::to_wstring(result));
    return restore;
}

bool ApplyPermissionItems(RunState& s) {
    bool failed = false;
    int backupCount = 0;
    for (std::size_t i = 0; i < s.PermissionItems.size(); ++i) {
        definition::PermissionItem& item = s.PermissionItems[i];
        // CUSTOM items run their own CustomLine; all others get a command built by ChangeCommand.
        const bool custom = base::EqualsNoCase(item.Name, L"CUSTOM");
        const bool atRemoval = base::EqualsNoCase(item.When, L"UNINSTALL");
        std::wstring command, restore;
        if (!custom) {
            // A non-custom removal item only stores its command in CustomLine; nothing runs now. A
            // CUSTOM removal item is skipped unchanged.
            command = ChangeCommand(item, AccountForName(item.AppliesTo, CurrentUserOf(s)));
            if (atRemoval) {
                item.CustomLine = command;
                continue;
            }
            // The backup is taken before the change, so its restore brings back the permissions
            // from before it.
            if (!s.AclNoAutoRestore) restore = BackupPermissions(s, command, backupCount);
            s.log.WriteEvent(L" - Attempting to modify security permissions with these settings: " + command);
        } else {
            if (atRemoval) continue;
            command = item.CustomLine;
            if (!s.AclNoAutoRestore) restore = BackupPermissions(s, command, backupCount);
            s.log.WriteEvent(L" - Attempting to modify security permissions with these custom settings: " +
                                          command);
        }

        // Output files are numbered by the item's position (i + 1), separately from the backup
        // numbering.
        const std::wstring output = base::JoinPath(s.TempFolder, L"KVX-SetACLoutput" + std::to_wstring(i + 1) + L".dat");
        std::optional<unsigned long> code;
        // Here the choice is made on the change command itself.
        if (ForLoggedOnUser(s, command)) {
            if (!UserToolCopy(s)) {
                s.log.WriteEvent(kNoUserCopy);
                // The item is skipped without counting as a failure.
                continue;
            }
            s.log.WriteEvent(L" - Performing as non-admin");
            code = RunToolAsUser(s, command,
                                 base::JoinPath(s.UserTempFolder, L"KVX-SetACLoutput" + std::to_wstring(i + 1) + L".dat"),
                                 output);
        } else {
            code = RunTool(s, command + L" -log " + Quoted(output));
        }
        if (!code) {
            ::DeleteFileW(output.c_str());
            s.log.WriteEvent(kNoTool);
            continue;
        }
        const ChangeOutcome outcome = OutcomeOfChange(WithAccessDenied(*code, TakeOutput(s, output)));
        s.log.WriteEvent(outcome.logLine);
        // Errors accumulate over all items and never stop the loop.
        failed = failed || outcome.error;
        // Only when the outcome keeps the restore and a backup produced one does the item become a
        // RESTORE item carrying that command.
        if (outcome.keepRestore && !restore.empty()) {
            item.When = L"RESTORE";
            item.CustomLine = restore;
        }
    }
    return failed;
}

void RunPermissionPhase(RunState& s) {
    // The phase needs an uninstaller name and at least one item.
    if (s.UninstallerExeName.empty() || s.PermissionItems.empty()) return;
    s.log.WriteEvent(L" - BEGIN ACLITEM (Security Permissions) Processing");
    const bool patch = phases::IsPatch(s);
    machine::LaunchRequest request;
    // A patch runs the found program's uninstaller and any other setup its own, with the argument
    // that extracts the tool.
    request.program = patch ? s.old.uninstallerPath : s.UninstallerPath;
    request.arguments = records::kUninstallerGetSetAclArgument;
    request.show = SW_HIDE;
    request.method = machine::LaunchMethod::Direct;
    RunProgram(s, request);
    // Success is judged only by whether the tool is now in the temp folder, not by the
    // uninstaller's exit code.
    if (::GetFileAttributesW(ToolPath(s.TempFolder).c_str()) == INVALID_FILE_ATTRIBUTES) {
        s.log.WriteEvent(L" - ERROR: ACLITEM preparation failed.  The uninstaller was unable to extract the "
                                  L"KVX-SetACL.exe program to the temp folder.  Further ACLITEM processing suspended.");
        s.notices.Tell(L"Notice: Be advised that there was a problem setting security permissions on your computer. "
                       L"Install will continue, but it may or may not install correctly and even if it does, it may "
                       L"not operate as intended.");
        s.run.security.permissionsSkipped = true;
    } else if (ApplyPermissionItems(s) && s.AclShowError) {
        s.notices.Tell(s.LangText(definition::LangString::SecurityPermissionsProblem));
    }
    s.log.WriteEvent(L" - END ACLITEM (Security Permissions) Processing");
    s.log.Write(L"");
}

}  // namespace engine
