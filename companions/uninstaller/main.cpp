// The uninstaller: removes an installation as its uninstall definition file
// records it.
//
//   Uninstall-<ProgramId>.exe "<definition file>" [/AUTO] [/NS] [/NR]
//
// "/AUTO" and "/NS" remove without asking, "/NR" leaves the registry alone.
// "/PROCREG:<folder>" instead registers the files that were in use during an
// installation, after the restart that put them in place.
// While it runs it holds the named mutex "KVXUNINSTALL"; exit code 0 means
// the installation is gone, 2 that the removal failed or did not start.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "base/command_line_text.h"
#include "base/dynamic_api.h"
#include "base/errors.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "fileio/text_files.h"
#include "records/companions.h"
#include "records/installed_patches.h"
#include "records/patch_removal_line.h"
#include "records/record_digest.h"
#include "records/record_origin.h"
#include "records/user_reach.h"
#include "journal/installed_record.h"
#include "journal/undo.h"
#include "records/uninstall_reading.h"
#include "records/uninstaller_texts.h"
#include "permission_tool.h"
#include "process_account.h"
#include "post_restart.h"
#include "record_refusal.h"
#include "removal.h"
#include "removal_fault_points.h"
#include "self_removal.h"
#include "uninstall_log.h"
#include "user_hive.h"

namespace {

constexpr int kRemoved = 0;
constexpr int kFailed = 2;

std::wstring OwnPath() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

std::wstring TempLogPath() {
    return base::TempFolder() + L"\\KVXUninstallLog.txt";
}

class Uninstaller {
public:
    explicit Uninstaller(const records::UninstallerCommand& command)
        : command_(command), quiet_(command.automatic || command.noQuestions), log_(TempLogPath()) {}

    int Run() {
        log_.Line(L"Uninstall started: " + command_.definitionPath);
        if (!command_.procRegFolder.empty()) {
            return uninstaller::RegisterAfterRestart(command_.procRegFolder, log_) ? kRemoved : kFailed;
        }
        std::optional<journal::InstalledRecord> record = Read();
        if (!record && RemoveEntryOfRemovedRecord()) return kRemoved;
        if (!record) return Fail(L"The uninstall information could not be found or read:\r\n" + command_.definitionPath +
                                 L"\r\n\r\nThe program may already have been removed. Nothing was changed.");
        // From here on it speaks the language the installation spoke, and
        // its boxes carry the program's name: a user may remove several
        // programs one after the other.
        texts_ = &records::UninstallerTextsFor(record->languageName);
        if (!record->name.empty()) caption_ = record->name;
        // A record cut short lists only part of what was installed; removing
        // that part would leave the rest with no record to remove it by.
        if (!record->complete)
            return Fail(L"The uninstall information ends before its last line:\r\n" + command_.definitionPath +
                        L"\r\n\r\nIt cannot be read to its end, so nothing was removed.");
        // A record may name any file or key on the computer: it is obeyed only
        // when something a standard user cannot forge vouches for it.
        const records::RecordOrigin origin = records::FindRecordOrigin(command_.definitionPath);
        const std::wstring product = record->name + (record->version.empty() ? L"" : L" " + record->version);
        bool confirmed = quiet_;
        if (!origin.vouched()) {
            const std::wstring reason = uninstaller::RefusalReason(origin, command_.definitionPath);
            if (quiet_) return Fail(reason + L"\r\n\r\nFor your computer's safety nothing was removed.");
            log_.Line(L"Nothing vouches for the record: " + reason);
            if (AskDefaultNo(reason + L"\r\n\r\nIt would remove:" + uninstaller::WhatItWouldChange(*record) +
                             L"\r\n\r\nRemove these anyway?") != IDYES) {
                log_.Line(L"The user chose not to obey the record; nothing was removed");
                return kFailed;
            }
            log_.Line(L"The user chose to obey the record all the same");
            confirmed = true;
        }
        if (!confirmed && Ask(records::FillUninstallerText(texts_->confirm, product)) != IDYES) {
            log_.Line(L"The user chose not to remove " + product);
            return kFailed;
        }
        std::optional<records::UserReach> reach;
        if (origin.scope() == records::RecordScope::PerUser) {
            log_.Line(L"A per-user installation's record: only what this user can change is removed");
            reach = records::UserReach::OfThisUser();
        }
        // Installed by an administrator for the logged-on user: that user's
        // registry lines go to that user's hive.
        const uninstaller::UserHive hive = uninstaller::FindUserHive(*record, uninstaller::ProcessAccount(), log_);
        if (hive.revertFailed)
            return Fail(L"The uninstaller could not go back to its own account after reaching the registry of " +
                        hive.account + L". Nothing was removed.");
        const bool patch = base::EqualsNoCase(record->type, L"Patch");
        uninstaller::RemovalResult result = uninstaller::RemoveInstallation(
            *record, command_.definitionPath, ownPath_, command_.keepRegistry, reach ? &*reach : nullptr, log_,
            [&] {
                if (patch) TakeOutPatchRemoval(*record);
            },
            &hive);
        if (patch && !base::FileExistsPlain(command_.definitionPath)) TakeOutPatchLine(*record);
        // The entry that runs this record goes with the installation; one
        // still there offers a removal that can no longer run.
        if (!command_.keepRegistry)
            if (const auto entry = records::FindEntryForRecord(command_.definitionPath))
                result.notRemoved.push_back(L"Add/Remove Programs entry " + EntryName(*entry));
        if (!result.leftForCleanup.empty() && !uninstaller::StartCleanupCopy(ownPath_, result.leftForCleanup, mutex_))
            ::MoveFileExW(ownPath_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        if (!result.succeeded()) {
            // Named, so the user knows what is left and where.
            std::wstring left;
            for (std::size_t i = 0; i < result.notRemoved.size() && i < 10; ++i) left += L"\r\n" + result.notRemoved[i];
            if (result.notRemoved.size() > 10) left += L"\r\n...";
            return Fail(records::FillUninstallerText(texts_->incomplete, product, log_.Path()) + L"\r\n" + left);
        }
        log_.Line(L"Uninstall completed: " + product);
        if (result.restartNeeded) log_.Line(L"Files in use are removed when Windows restarts");
        if (record->shellRefresh) ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
        if (!quiet_)
            Tell(records::FillUninstallerText(result.restartNeeded ? texts_->removedAtRestart : texts_->removed, product));
        // A page the publisher wants a person to see; an unattended removal
        // (an upgrade, a cancelled installation) opens nothing.
        if (!quiet_ && !record->openUrl.empty())
            ::ShellExecuteW(nullptr, L"open", record->openUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return kRemoved;
    }

    void SetMutex(HANDLE mutex) { mutex_ = mutex; }

private:
    std::optional<journal::InstalledRecord> Read() {
        if (command_.definitionPath.empty()) return std::nullopt;
        try {
            fileio::TextFiles files;
            const fileio::FileContents contents = files.GetContents(command_.definitionPath, fileio::kCodePageAuto);
            return journal::ParseInstalledRecord(contents.text);
        } catch (const base::RuntimeError& error) {
            log_.Line(L"Reading failed (Error #" + std::to_wstring(error.number()) + L"): " + error.description());
            return std::nullopt;
        }
    }

    // A patch gone with its record is no longer installed: its line leaves
    // the program's installed-patches record, the other patches' lines stay.
    void TakeOutPatchLine(const journal::InstalledRecord& record) {
        const std::wstring folder = command_.definitionPath.substr(0, command_.definitionPath.rfind(L'\\'));
        const std::wstring path = folder + L"\\" + records::kInstalledPatchesName;
        switch (records::RemovePatchLine(folder, record.name, record.version)) {
        case records::PatchLineRemoval::NotRecorded:
            break;
        case records::PatchLineRemoval::Removed:
            log_.Line(L"Patch taken out of the installed-patches record: " + path);
            break;
        case records::PatchLineRemoval::RecordDeleted:
            log_.Line(L"Installed-patches record removed, no patch is left in it: " + path);
            break;
        case records::PatchLineRemoval::Failed:
            log_.Line(L"The installed-patches record could not be changed: " + path);
            break;
        }
    }

    // A patch's record about to go: the program's record no longer runs its
    // removal, and is otherwise what it was.
    void TakeOutPatchRemoval(const journal::InstalledRecord& record) {
        const std::wstring& program = record.patchedProgramRecord;
        if (program.empty()) return;
        const auto stop = [] { uninstaller::CheckRemovalFaultPoint(uninstaller::RemovalFaultPoint::PatchLineReplaced, 0); };
        switch (records::TakeOutPatchRemoval(program, command_.definitionPath, stop)) {
        case records::PatchRemovalEdit::NotThere:
            break;
        case records::PatchRemovalEdit::Removed:
            log_.Line(L"The patch's removal taken out of its program's uninstall information: " + program);
            break;
        case records::PatchRemovalEdit::RecordChanged:
            log_.Line(L"The patch's removal left in its program's uninstall information, which was changed since it "
                      L"was installed: " + program);
            break;
        case records::PatchRemovalEdit::Failed:
            log_.Line(L"The patch's removal could not be taken out of its program's uninstall information: " + program);
            break;
        }
    }

    // A removal stopped between deleting its record and its entry leaves
    // an entry that runs a record no longer there: running it again takes
    // the entry away, and nothing else.
    bool RemoveEntryOfRemovedRecord() {
        if (command_.definitionPath.empty() || base::FileExistsPlain(command_.definitionPath)) return false;
        const auto entry = records::FindEntryForRecord(command_.definitionPath);
        if (!entry) return false;
        journal::UndoLine removal;
        removal.kind = journal::UndoLine::Kind::DeleteKey;
        removal.hive = entry->root == HKEY_CURRENT_USER ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
        removal.subkey = entry->subkey;
        removal.view = entry->view == KEY_WOW64_64KEY ? 64 : entry->view == KEY_WOW64_32KEY ? 32 : 0;
        if (journal::ApplyUndoLine(removal, false) != ERROR_SUCCESS) return false;
        log_.Line(L"The uninstall information was already removed; its Add/Remove Programs entry was removed: " +
                  EntryName(*entry));
        // This uninstaller, beside where its record was, is the last of the
        // installation.
        const std::wstring folder = ownPath_.substr(0, ownPath_.rfind(L'\\'));
        const std::wstring recordFolder = command_.definitionPath.substr(0, command_.definitionPath.rfind(L'\\'));
        if (!base::EqualsNoCase(folder, recordFolder)) return true;
        uninstaller::RemoveLoneBackupIndexes(folder, log_);
        if (!uninstaller::StartCleanupCopy(ownPath_, {ownPath_, folder}, mutex_))
            ::MoveFileExW(ownPath_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return true;
    }

    int Fail(const std::wstring& message) {
        log_.Line(L"Uninstall failed: " + message);
        if (!quiet_) ::MessageBoxW(nullptr, message.c_str(), Caption(), MB_OK | MB_ICONERROR);
        return kFailed;
    }
    int Ask(const std::wstring& question) {
        return ::MessageBoxW(nullptr, question.c_str(), Caption(), MB_YESNO | MB_ICONQUESTION);
    }
    int AskDefaultNo(const std::wstring& question) {
        return ::MessageBoxW(nullptr, question.c_str(), Caption(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    }
    static std::wstring EntryName(const records::RecordEntry& entry) {
        return (entry.root == HKEY_CURRENT_USER ? L"HKEY_CURRENT_USER\\" : L"HKEY_LOCAL_MACHINE\\") + entry.subkey;
    }
    const wchar_t* Caption() const { return caption_.empty() ? texts_->title : caption_.c_str(); }
    void Tell(const std::wstring& message) {
        ::MessageBoxW(nullptr, message.c_str(), Caption(), MB_OK | MB_ICONINFORMATION);
    }

    records::UninstallerCommand command_;
    bool quiet_;
    // English until the uninstall definition file names the language.
    const records::UninstallerTexts* texts_ = &records::UninstallerTextsFor(L"ENGLISH");
    std::wstring caption_;  // the program's name once its record is read
    uninstaller::UninstallLog log_;
    std::wstring ownPath_ = OwnPath();
    HANDLE mutex_ = nullptr;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    const records::UninstallerCommand command = records::ParseUninstallerCommand(std::wstring(base::ArgumentsAfterProgramName(::GetCommandLineW())));
    if (command.placePermissionTool) return uninstaller::PlacePermissionTool() ? kRemoved : kFailed;
    if (command.cleanupAfterProcess != 0) {
        uninstaller::RunCleanup(command.cleanupAfterProcess, command.cleanupPaths);
        return kRemoved;
    }
    // Inheritable, so that the clean-up copy keeps the mutex alive until the
    // last file is gone.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    base::KernelHandle mutex(::CreateMutexW(&inherit, TRUE, records::kUninstallerMutex));
    Uninstaller uninstaller(command);
    uninstaller.SetMutex(mutex.get());
    const int code = uninstaller.Run();
    if (mutex) ::ReleaseMutex(mutex.get());
    return code;
}
