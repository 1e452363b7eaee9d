// Choosing the uninstall definition file's name and writing it from what the
// installation recorded in the session.
#include "records/uninstall_definition_file.h"

#include <windows.h>

#include "base/errors.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "records/uninstall_definition_layout.h"
#include "session/abort.h"
#include "session/command_line.h"
#include "session/log.h"
#include "session/log_locations.h"

namespace records {

namespace {

// This text is both logged with the error's number and description and shown to the user.
constexpr wchar_t kWriteFailed[] =
    L"Error Creating the Uninstall Information file!  This program may not be able to be uninstalled!";

// A candidate counts as taken only when it can be opened for reading; a name that does not exist,
// or that cannot be opened, is free.
bool CanOpenForReading(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

// A patch here needs both the current and the declared type to be "Patch".
bool IsPatch(const session::Session& s) { return s.InstallType == L"Patch" && s.DeclaredInstallType == L"Patch"; }

bool IsUpgradeIntoOldFolder(const session::Session& s) {
    // The found folder must equal the install folder, ignoring case and a trailing backslash:
    // FoundFolder "C:\App\" and InstallFolder "C:\app" match.
    return s.InstallType == L"Patch" && s.DeclaredInstallType != L"Patch" && !s.FoundFolder.empty() &&
           base::EqualsNoCase(base::WithoutTrailingBackslash(s.FoundFolder), s.InstallFolder);
}

bool CreatedProgramFolder(const session::Session& s) {
    // The program folder counts as created when it is flagged or appears in CreatedFolders,
    // compared the same way.
    if (s.ProgramFolderCreated) return true;
    for (const std::wstring& folder : s.CreatedFolders)
        if (base::EqualsNoCase(base::WithoutTrailingBackslash(folder), s.InstallFolder)) return true;
    return false;
}

std::wstring AccountRightLine(const definition::AccountRightItem& item) {
    // For example, Account "Users", Add true and Rights "R" give
    // "MODIFYRIGHTS:Users<TYPE>ADD<RIGHT>R".
    return L"MODIFYRIGHTS:" + item.Account + (item.Add ? L"<TYPE>ADD<RIGHT>" : L"<TYPE>REMOVE<RIGHT>") + item.Rights;
}

// The definition's own task items for removal, then one deletion per task
// this run created; Task Scheduler 2.0 needs Windows Vista or later.
std::vector<UninstallTaskBlock> TaskBlocks(const session::Session& s) {
    std::vector<UninstallTaskBlock> blocks;
    // An OsMajor of 5 or lower gives no task blocks at all.
    if (s.os.OsMajor <= 5) return blocks;
    for (const definition::TaskItem& item : s.TaskItems) {
        const std::wstring action = base::UpperCase(item.Name);
        // Only these three upper-cased names are carried over; other task items are skipped.
        if (action == L"UNINSTALLCREATE" || action == L"UNINSTALLRUN" || action == L"UNINSTALLDELETE") {
            std::wstring text = item.Definition;
            while (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0) text.resize(text.size() - 2);
            blocks.push_back({action, text});
        }
    }
    for (const session::SessionState::UninstallTaskRecord& task : s.UninstallTaskRecords) {
        // Each task this run created becomes a deletion block with three CRLF-joined lines: the
        // admin mode, the task name and the task folder.
        blocks.push_back({L"UNINSTALLDELETE", std::wstring(task.nonAdmin ? L"NADoWhere:NON-ADMIN" : L"NADoWhere:ADMIN") +
                                                  L"\r\nTaskName:" + task.name + L"\r\nTaskFolder:" + task.folder});
    }
    return blocks;
}

std::vector<std::wstring> AclLines(const session::Session& s) {
    std::vector<std::wstring> lines;
    // RESTORE lines are listed from the last item to the first, then the UNINSTALL lines follow in
    // their original order.
    for (auto it = s.PermissionItems.rbegin(); it != s.PermissionItems.rend(); ++it)
        if (base::EqualsNoCase(it->When, L"RESTORE")) lines.push_back(L"ACLCUSTOMLINE:" + it->CustomLine);
    for (const definition::PermissionItem& item : s.PermissionItems)
        if (base::EqualsNoCase(item.When, L"UNINSTALL")) lines.push_back(L"ACLCUSTOMLINE:" + item.CustomLine);
    return lines;
}

int Mode64(const session::Session& s) {
    // The result is 0 unless both the install and the OS are 64-bit; otherwise it is 1 when the
    // registry is processed as 64-bit and 2 when it is not.
    if (!s.InstallAs64Bit || !s.os.OsIs64Bit) return 0;
    return s.ProcessRegistryAs64Bit ? 1 : 2;
}

bool AdminRequired(const session::Session& s) {
    // Scope 1 always requires an administrator; otherwise one is required only when an
    // administrator was treated as a non-administrator and the folder lies in Program Files.
    if (s.InstallScope == 1) return true;
    return s.AdminTreatedAsNonAdmin && base::IsPathInside(s.InstallFolder, s.ProgramFilesFolder);
}

UninstallDefinitionFacts GatherFacts(const session::Session& s) {
    UninstallDefinitionFacts f;
    f.programName = s.ProgramName;
    f.versionSuffix = s.VersionSuffix;
    f.engineVersion = s.EngineVersion;
    f.uninstallerFileName = s.UninstallerExeName;
    if (IsPatch(s) && !s.OldUninstallerPath.empty())
        f.uninstallerFileName = s.OldUninstallerPath.substr(s.OldUninstallerPath.rfind(L'\\') + 1);
    // The full path is empty whenever there is no uninstaller name.
    f.uninstallerFullPath = s.UninstallerExeName.empty() ? std::wstring() : s.UninstallerPath;
    f.declaredType = s.DeclaredInstallType;
    f.removeProgramFolder = CreatedProgramFolder(s);
    f.upgradeIntoOldFolder = IsUpgradeIntoOldFolder(s);
    f.adminRequired = AdminRequired(s);
    f.installMode = s.UsedInstallMode;
    f.installedUnderUser = s.ProcessAccountName;
    f.loggedOnUser = s.LoggedOnUserName;
    f.mode64 = Mode64(s);
    f.officeFirstRunAdded = s.OfficeFirstRunAdded;
    f.programFolder = s.InstallFolder;

    // When no language is loaded, the language number is 0.
    f.languageNumber = s.language.IsLoaded() ? s.language.SeriesNumber() : 0;
    f.languageName = s.LanguageName();
    // A language counts as forced only when UseLanguage is set, is not AUTO, and equals the loaded
    // name after trimming: "German " against "German" qualifies.
    f.languageForced = !s.UseLanguage.empty() && !base::EqualsNoCase(s.UseLanguage, L"AUTO") &&
                       base::EqualsNoCase(base::Trim(s.UseLanguage), f.languageName);
    f.processCloseMode = s.ProcessCloseMode;
    f.displayVersion = s.DisplayVersion;
    f.patchesIncluded = s.SetInstalledPatch;
    f.uninstDiag = s.UninstDiag;
    f.overwriteBackupFolder = s.OverwriteBackupFolder;
    f.systemBackupFolder = s.VersionedBackupFolder;
    if (IsPatch(s)) f.patchedProgramDefinition = s.OldUninstallDefinitionPath;
    f.autoKeepExtraFiles = s.AutoKeepExtraFiles == 1;
    f.mainProgram = s.OpenProgram;
    f.requiresElevatedAdmin = s.RequiresElevatedAdmin;
    f.uninstallShellRefresh = s.UninstallShellRefresh;
    f.noVirtualStoreProcess = s.NoVirtualStoreProcess;
    f.openUrlUninstall = s.OpenUrlUninstall;
    for (const definition::AccountRightItem& item : s.AccountRights)
        if (!item.Account.empty()) f.accountRightLines.push_back(AccountRightLine(item));
    f.taskBlocks = TaskBlocks(s);
    f.aclLines = AclLines(s);

    f.installedFiles = s.UninstallFiles;
    // The uninstaller is listed among the files only when the declared type is not a patch and an
    // uninstaller name exists.
    f.listUninstaller = s.DeclaredInstallType != L"Patch" && !s.UninstallerExeName.empty();
    f.extraFiles = s.items.ExtraUninstallFiles;
    // A kept log copy is recorded when the /SHOWLOG switch is given or KeepLogFile is set; its
    // name depends on both install types.
    if (session::HasSwitch(s.CommandLine, L"/SHOWLOG") || s.KeepLogFile)
        f.keptLogCopy = base::JoinPath(s.InstallFolder, session::KeptLogName(s.InstallType, s.DeclaredInstallType));
    f.createdFolders = s.CreatedFolders;
    f.keepFiles = s.items.KeepFiles;

    // Registry lines carried over from the old record come first, then this run's own.
    f.registryLines = s.OldRegistryLines;
    f.registryLines.insert(f.registryLines.end(), s.items.UninstallRegistryLines.begin(),
                           s.items.UninstallRegistryLines.end());
    f.runPrograms = s.items.UninstallRunPrograms;
    f.parentFolders = s.CreatedParentFolders;
    return f;
}

void WriteLines(session::Session& s, const std::vector<std::wstring>& lines) {
    const std::wstring& path = s.UninstallDefinitionPath;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const int slot = s.files.FreeSlot();
    if (slot == 0) throw base::RuntimeError(67, L"WriteUninstallDefinitionFile", L"Too many files");
    s.files.OpenForOutput(path, slot, fileio::kCodePageAuto, true);
    // On a write error the slot is closed before rethrowing, and any error from Close is swallowed
    // so that the original error reaches the caller.
    try {
        for (const std::wstring& line : lines) s.files.WriteText(slot, line, fileio::kCodePageAuto, true);
    } catch (...) {
        try {
            s.files.Close(slot);
        } catch (const base::RuntimeError&) {
        }
        throw;
    }
    s.files.Close(slot);
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
}

}  // namespace

void ChooseUninstallDefinitionPath(session::Session& s) {
    int number = 0;
    std::wstring candidate;
    // The loop takes the first number whose file cannot be opened: with files 0 and 1 present, it
    // chooses 2. At kLastUninstallDefinitionNumber it stops even if that file exists, so that file
    // is reused.
    for (;; ++number) {
        candidate = base::JoinPath(s.InstallFolder, UninstallDefinitionName(number));
        if (!CanOpenForReading(candidate) || number == kLastUninstallDefinitionNumber) break;
    }
    s.UninstallDefinitionPath = candidate;
    // The number is kept beside the path for later use.
    s.UninstallDefinitionNumber = number;
}

void WriteUninstallDefinitionFile(session::Session& s) {
    // Facts are read from the session in one pass, and the layout is built from them alone; each
    // kept entry is logged as a warning.
    const UninstallDefinition definition = BuildUninstallDefinition(GatherFacts(s));
    for (const std::wstring& kept : definition.keptEntries) {
        session::WriteLogEvent(s, L" - WARNING: The following file was specified by the creator of this installer "
                                  L"to NOT be uninstalled and will not be added to be uninstalled: " + kept);
    }
    try {
        // A RuntimeError during the write is logged and shown to the user, but it is not rethrown,
        // so the run carries on without a complete record.
        WriteLines(s, definition.lines);
    } catch (const base::RuntimeError& error) {
        session::WriteLogEvent(s, std::wstring(L" - ") + kWriteFailed + L" (Error # " +
                                      std::to_wstring(error.number()) + L": " + error.description() + L")");
        session::Notify(s, kWriteFailed);
    }
}

}  // namespace records
