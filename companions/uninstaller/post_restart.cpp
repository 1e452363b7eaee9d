/*
 * Reads the folder's registration list and runs the registration tool for each file marked as
 * registered. Then it removes the folder, the RunOnce value and both logon tasks named after the
 * list's program id. A read failure stops everything before any change; the later steps are not
 * checked, and only a task deletion that reports success is logged.
 */
#include "post_restart.h"

#include <windows.h>

#include <optional>

#include "base/errors.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "fileio/text_files.h"
#include "journal/stored_forms.h"
#include "journal/task_service.h"
#include "journal/undo.h"

namespace uninstaller {

bool RegisterAfterRestart(const std::wstring& folder, UninstallLog& log) {
    std::optional<journal::RegistrationList> list;
    try {
        fileio::TextFiles files;
        list = journal::ParseRegistrationList(
            files.GetContents(base::JoinPath(folder, L"KVXregisf.dat"), fileio::kCodePageAuto).text);
    } catch (const base::RuntimeError& error) {
        log.Line(L"Registration list could not be read (Error #" + std::to_wstring(error.number()) + L"): " + folder);
        return false;
    }
    // A list that does not parse also returns false, and leaves the folder, the RunOnce value and
    // the tasks in place.
    if (!list) return false;
    const std::wstring& programId = list->programId;
    const auto logLine = [&log](const std::wstring& text) { log.Line(text); };
    for (const journal::Change& file : list->files)
        if (file.registered) journal::RunRegistrationTool(file.path, file.view == 64, false, logLine);
    base::RemoveFolderTree(folder);
    base::RegKey runOnce;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUNONCE", 0, KEY_SET_VALUE,
                        runOnce.put()) == ERROR_SUCCESS)
        ::RegDeleteValueW(runOnce.get(), (L"KVXRegMod" + programId).c_str());
    // The logon tasks that started this program ("/WTS1", "/WTS2") are done
    // with.  The running one is not stopped: it is this program.
    for (const wchar_t* kind : {L"-1", L"-2"}) {
        // For program id "Foo", the tasks are "KVX Setup Installer Helper for Foo-1" and
        // "...Foo-2", deleted from the root task folder.
        const std::wstring task = L"KVX Setup Installer Helper for " + programId + kind;
        if (journal::DeleteScheduledTask(task, L"\\", true)) log.Line(L"Logon task deleted: " + task);
    }
    log.Line(L"Registered after restart: " + folder);
    return true;
}

}  // namespace uninstaller
