/*
 * Adds a shortcut to the patch's uninstaller when the patched product has a program group.
 * PatchedGroupNames collects candidate group names from the display name and the uninstall
 * definition's NAME. AddPatchUninstallShortcut then looks for a folder of one of those names in
 * the common programs folder and then in the user's. It appends a shortcut item targeting
 * <UNINSTALLPROGRAM> in the matching location.
 */
#include "engine/patch_shortcut.h"

#include <shlobj.h>

#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "journal/installed_record.h"
#include "engine/user_context.h"

namespace engine {

namespace {

// When the logged-on user's special folder is not known, the Start Menu\Programs folder under the
// Windows folder is used instead.
std::wstring ProgramsFolder(RunState& s, int csidl) {
    const std::wstring folder = engine::LoggedOnUserSpecialFolder(s, csidl);
    if (!folder.empty()) return base::WithoutTrailingBackslash(folder);
    return s.WindowsFolder + L"\\Start Menu\\Programs";
}

bool HasGroup(const std::wstring& programs, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names)
        if (base::FolderExists(programs + L"\\" + name)) return true;
    return false;
}

}  // namespace

std::vector<std::wstring> PatchedGroupNames(RunState& s) {
    std::vector<std::wstring> names;
    if (!s.old.displayName.empty()) names.push_back(s.old.displayName);
    // Without an uninstall definition file only the display name, if any, is returned.
    if (s.old.uninstallDefinitionPath.empty()) return names;
    try {
        const fileio::FileContents contents = s.files.GetContents(s.old.uninstallDefinitionPath, fileio::kCodePageAuto);
        if (const auto record = journal::ParseInstalledRecord(contents.text); record && !record->name.empty())
            names.push_back(record->name);
    } catch (const base::RuntimeError&) {
        // An unreadable file names no group; the display name may still.
    }
    return names;
}

void AddPatchUninstallShortcut(RunState& s) {
    const std::vector<std::wstring> names = PatchedGroupNames(s);
    // The common folder wins when both folders hold a group; the user's folder is only checked
    // when the common one has none.
    const bool common = HasGroup(ProgramsFolder(s, CSIDL_COMMON_PROGRAMS), names);
    if (!common && !HasGroup(ProgramsFolder(s, CSIDL_PROGRAMS), names)) return;
    definition::ShortcutItem item;
    item.Target = L"<UNINSTALLPROGRAM>";
    item.Location = common ? L"ProgramsALL" : L"ProgramsUser";
    item.Name = L"Uninstall Update - " + s.ProgramName + s.VersionSuffix;
    item.IconFile = L"<UNINSTALLPROGRAM>";
    item.IconIndex = L"0";
    item.WindowState = L"5";
    s.items.Links.push_back(item);
}

}  // namespace engine
