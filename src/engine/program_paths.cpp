#include "engine/program_paths.h"

#include <new>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/exit_codes.h"
#include "base/text.h"

namespace engine {

namespace {

using definition::FileItem;
using definition::InstallItems;
using definition::PermissionItem;
using definition::RegistryStatement;
using definition::RunProgramItem;
using definition::ShortcutItem;
using definition::TaskItem;
using definition::UpgradeFileItem;

using Replacements = std::vector<std::pair<std::wstring, std::wstring>>;

// A placeholder whose value is not known yet is left for a later call.
Replacements KnownValues(const RunState& s, int mode) {
    Replacements out;
    const auto add = [&out](const wchar_t* placeholder, const std::wstring& value) {
        if (!value.empty()) out.emplace_back(placeholder, value);
    };
    if (mode == kProgramPaths) {
        add(L"<PROGRAMFOLDER>", s.InstallFolder);
        add(L"<UPGRADEFOLDER>", s.FoundFolder);
    } else if (mode == kAccessPaths) {
        add(L"<ACCESSFOLDER>", s.AccessFolder);
        add(L"<FUNCTION:ACCNUMBIT>", s.AccessBits);
    }
    return out;
}

void Apply(const Replacements& replacements, std::wstring& text) {
    for (const auto& [placeholder, value] : replacements) base::ReplaceAllNoCase(text, placeholder, value);
}

void Apply(const Replacements& replacements, std::vector<std::wstring>& texts) {
    for (std::wstring& text : texts) Apply(replacements, text);
}

void ApplyToItems(const Replacements& r, InstallItems& items) {
    for (FileItem& file : items.InstallFiles) Apply(r, file.TargetPath);
    // Every field that can hold a path is resolved: a shortcut's icon file
    // is its target unless the line names another, and an upgrade file may
    // be carried within the same folder.
    for (UpgradeFileItem& upgrade : items.UpgradeFileItems) {
        Apply(r, upgrade.From);
        Apply(r, upgrade.To);
    }
    for (ShortcutItem& link : items.Links) {
        Apply(r, link.Target);
        Apply(r, link.Arguments);
        Apply(r, link.IconFile);
    }
    for (RunProgramItem& run : items.RunPrograms) Apply(r, run.Command);
    Apply(r, items.UninstallRunPrograms);
    for (RegistryStatement& statement : items.DeleteValueStatements) Apply(r, statement.Key);
    for (RegistryStatement& statement : items.SetKeyValueStatements) {
        for (std::wstring* field : {&statement.Key, &statement.ValueName, &statement.Data,
                                    &statement.Condition, &statement.DataFile, &statement.Text})
            Apply(r, *field);
    }
    Apply(r, items.KeepFiles);
    Apply(r, items.ExtraUninstallFiles);
    Apply(r, items.UninstallRegistryLines);
}

// The uninstaller reads "<64BIT>" and "<32BIT>" in front of a system-folder
// path and picks the folder of that width itself.
void MarkSystemFolderWidths(const RunState& s, std::vector<std::wstring>& uninstallFiles) {
    Apply({{L"<SYSTEMFOLDER64BIT>", L"<64BIT>" + s.SystemFolder},
           {L"<SYSTEMFOLDER32BIT>", L"<32BIT>" + s.SystemFolder}},
          uninstallFiles);
}

// Permission changes are made by a 32-bit helper unless the package asks for
// 64-bit processing throughout; that helper reaches the 64-bit system folder
// only through "Sysnative".
Replacements PermissionSystemFolders(const RunState& s) {
    const bool is64 = s.os.OsIs64Bit;
    const bool viaSysnative =
        is64 && !s.AclForce64Use && (!s.InstallAs64Bit || !s.ProcessRegistryAs64Bit);
    return {{L"<SYSTEMFOLDER64BIT>", viaSysnative ? s.WindowsFolder + L"\\Sysnative" : s.SystemFolder},
            {L"<SYSTEMFOLDER32BIT>", is64 ? s.SystemFolder32 : s.SystemFolder}};
}

}  // namespace

void ApplyProgramPaths(RunState& s, int mode) {
    const Replacements r = KnownValues(s, mode);
    ApplyToItems(r, s.items);
    for (TaskItem& task : s.TaskItems) Apply(r, task.Definition);
    for (PermissionItem& permission : s.PermissionItems) Apply(r, permission.Object);
    Apply(r, s.OpenProgram);
    Apply(r, s.OpenReadme);
    Apply(r, s.ArpIcon);
    if (mode != kProgramPaths) return;
    MarkSystemFolderWidths(s, s.items.ExtraUninstallFiles);
    const Replacements system = PermissionSystemFolders(s);
    for (PermissionItem& permission : s.PermissionItems) Apply(system, permission.Object);
}

void ResolveProgramPaths(RunState& s, int mode) {
    try {
        ApplyProgramPaths(s, mode);
    } catch (const std::bad_alloc&) {
        s.log.WriteCriticalError(base::RuntimeError(7, L"ResolveProgramPaths", L"Out of memory"));
        s.PendingMessage = L"Setup error: An error occurred while working with the folders on your "
                           L"computer (programpaths error). Setup has been aborted.";
        s.notices.Report(s.PendingMessage,
                         L"An error occurred while working with the folders on your "
                         L"computer (programpaths error).",
                         L"", L"");
        s.notices.End(base::kExitProgramPathError);
    }
}

}  // namespace engine
