/*
 * Runs the shortcuts phase. CreateShortcuts opens COM for the phase, builds one ShortcutRun over
 * the run state and hands each links item to Make. Make checks the target, finds the folder from
 * the location keyword or text, applies the wizard boxes, creates and journals missing folders,
 * settles a name clash and writes a .lnk or .url file. A failing item is logged and only marks the
 * run as failed, and after the loop one message goes to the user; a RuntimeError instead ends the
 * loop at once with its own notice.
 */
#include "engine/shortcuts.h"

#include <objbase.h>

#include <map>

#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"
#include "engine/driver_phases.h"
#include "engine/patch_shortcut.h"
#include "engine/shell_link.h"
#include "engine/shortcut_rules.h"
#include "engine/user_context.h"

namespace engine {

namespace {

using definition::ShortcutItem;

// True for folders as well as files, since only the attributes are asked for.
bool FileExists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Creates the folder and its missing parents, recording each one it made.
void CreateFolderRecorded(RunState& s, const std::wstring& folder) {
    // Walks upward collecting each missing folder; stopping when the last backslash sits before
    // index 3 keeps the drive root out, so "C:\A\B" with neither folder present collects "C:\A\B"
    // and then "C:\A".
    std::vector<std::wstring> missing;
    for (std::wstring path = folder; !path.empty() && !FileExists(path);) {
        missing.push_back(path);
        const std::size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos || slash < 3) break;
        path.resize(slash);
    }
    // Creates the folders outermost first. Each one is journaled before it is made, and when
    // creation fails that record is withdrawn and the rest are skipped, so the journal lists only
    // folders that exist.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const journal::Journal::Id record = s.journal.Record({journal::ChangeKind::FolderCreated, *it});
        if (!::CreateDirectoryW(it->c_str(), nullptr)) {
            s.journal.Retract(record);
            return;
        }
    }
}

// The keyword's folder from the shell, else below the Windows folder.
std::wstring KeywordFolder(RunState& s, const LocationKeyword& keyword) {
    // Tries the keyword's folder for the logged-on user, then the user twin of an all-users
    // folder, then a fixed path below the Windows folder, so the result is never empty.
    std::wstring folder = engine::LoggedOnUserSpecialFolder(s, keyword.csidl);
    if (folder.empty() && keyword.csidl != keyword.userCsidl)
        folder = engine::LoggedOnUserSpecialFolder(s, keyword.userCsidl);
    if (folder.empty()) folder = s.WindowsFolder + keyword.windowsFallback;
    return base::WithoutTrailingBackslash(folder);
}

class ShortcutRun {
public:
    // Everything the items share is worked out once here: whether this is a patch and its
    // product's group names, the wizard's boxes, and how many items use each program-group
    // keyword.
    explicit ShortcutRun(RunState& s) : s_(s), patch_(phases::IsPatch(s)) {
        if (patch_) patchedGroups_ = PatchedGroupNames(s);
        const engine::Choices& c = s.choices;
        boxes_ = {c.desktop.shown,   c.desktop.ticked,  c.startMenu.shown,
                  c.startMenu.ticked, c.programs.shown, c.programs.ticked};
        for (const ShortcutItem& item : s.items.Links) {
            const ParsedLocation place = ParseLocation(item.Location);
            // Counted by shell folder, so PROGRAMSUSER and PROGRAMSALL items are counted apart;
            // items with a subfolder count too.
            if (place.keyword && place.keyword->programs) ++programsCount_[place.keyword->csidl];
        }
    }

    // The item is a copy because UseUninstaller rewrites its target, arguments, icon and window
    // state.
    void Make(ShortcutItem item) {
        s_.log.Write(L"");
        s_.log.WriteEvent(L" - Processing link: " + item.Target + L"<TO>" + item.Location);
        // Captured before UseUninstaller replaces the target, since PatchedGroup needs to know the
        // item was the removal shortcut.
        const bool uninstallLink = base::EqualsNoCase(item.Target, L"<UNINSTALLPROGRAM>");
        if (base::EqualsNoCase(item.Target, L"<UNINSTALLPROGRAM>") && !UseUninstaller(item)) return Error(
            L" - ERROR: Link path is not valid - link not created");
        const bool web = IsWebAddress(item.Target);
        // Web addresses skip the existence check; any other target must exist as a file or folder.
        if (!web && !FileExists(item.Target)) return Error(L" - ERROR: Link path is not valid - link not created");
        s_.log.WriteEvent(L" - Preparing to create link");
        if (!item.Arguments.empty()) s_.log.WriteEvent(L" - Link arguments: " + item.Arguments);

        const ParsedLocation place = ParseLocation(item.Location);
        // Tested after parsing but before the boxes, so an unresolved special folder code is
        // logged as an error even when a box would have suppressed the shortcut.
        if (base::ContainsNoCase(item.Location, L"<FOLDERNOTFOUND>"))
            return Error(L" - Link not created because the special folder code (i.e. <&Hx> ) location couldn't "
                         L"be located on this computer");
        if (SuppressedByBoxes(place, item.Location, boxes_)) {
            s_.log.WriteEvent(L" - Link not created because the user chose not to allow links to this location");
            return;
        }

        std::wstring folder;
        if (!place.keyword) {
            s_.log.WriteEvent(L" - Link is for non-predefined/<&Hx> location");
            // An explicit folder is used as written, less any trailing backslash.
            folder = base::WithoutTrailingBackslash(item.Location);
        } else {
            s_.log.WriteEvent(place.keyword->logLine);
            folder = KeywordFolder(s_, *place.keyword) + place.subfolder;
            // Group folders apply only to program-group keywords with no subfolder. With
            // ProgramName "Acme" and two PROGRAMSUSER items, both go to "...\Programs\Acme", plus
            // VersionSuffix when several versions may coexist; a single such item goes straight
            // into Programs.
            if (place.keyword->programs && place.subfolder.empty()) {
                if (patch_) {
                    // PatchedGroup returns empty text when no patched group folder exists, leaving
                    // the shortcut in Programs itself.
                    folder += PatchedGroup(folder, uninstallLink);
                } else if (programsCount_[place.keyword->csidl] >= 2) {
                    // Several program-group shortcuts of one kind get a group of their own.
                    folder += L"\\" + s_.ProgramName;
                    if (s_.AllowMultipleVersions || s_.UpgradeLeaveOld) folder += s_.VersionSuffix;
                }
            }
        }
        if (!FileExists(folder)) {
            s_.log.WriteEvent(L" - Folder does not exist so creating it: " + folder);
            // The result is not checked here; a folder that could not be made shows up as the
            // missing shortcut file checked at the end.
            CreateFolderRecorded(s_, folder);
        }
        // Only Internet shortcuts mark the shell as changed.
        if (web) s_.run.outcome.shellChanged = true;
        const wchar_t* extension = web ? L".url" : L".lnk";
        std::wstring name = item.Name;
        // FreeName logs its own error when it returns false, so the item simply ends.
        if (FileExists(folder + L"\\" + name + extension) && !FreeName(folder, extension, name)) return;

        const std::wstring path = folder + L"\\" + name + extension;
        s_.log.WriteEvent(L" - Ready to create link");
        // Journaled before the write, so the uninstaller knows the path even if writing fails
        // midway.
        s_.journal.Record({journal::ChangeKind::ExtraFile, path});
        if (web) {
            SaveInternetShortcut(s_, path, InternetShortcutText(item.Target, item.IconIndex, item.IconFile));
        } else {
            // Icon index and window state are text in the definition; unparsable text falls back
            // to 0 and SW_SHOWNORMAL. The description is the final name, including any "(n)"
            // suffix.
            ShellLinkFields fields{item.Target, item.Arguments, item.IconFile,
                                   static_cast<int>(base::ParseInteger(item.IconIndex).value_or(0)),
                                   static_cast<int>(base::ParseInteger(item.WindowState).value_or(SW_SHOWNORMAL)),
                                   name};
            // The HRESULT is ignored; whether the file now exists is what decides success below.
            SaveShellLink(path, fields);
        }
        if (FileExists(path)) {
            s_.log.WriteEvent(L" - Link created successfully");
        } else {
            error_ = true;
            s_.log.WriteEvent(L" - ERROR: The link was supposed to be created, but an error occurred and it "
                                       L"was not. Full link path: " + path);
        }
    }

    bool failed() const { return error_; }

private:
    // A patch's program-group shortcuts join the patched product's group;
    // its removal shortcut goes one level deeper, with the product's updates.
    std::wstring PatchedGroup(const std::wstring& programs, bool uninstallLink) const {
        // The first name in list order whose folder exists under Programs wins.
        for (const std::wstring& name : patchedGroups_) {
            if (base::FolderExists(programs + L"\\" + name))
                return L"\\" + name + (uninstallLink ? L"\\Installed Updates" : L"");
        }
        return {};
    }

    bool UseUninstaller(ShortcutItem& item) {
        s_.log.WriteEvent(L" - Link item points to the Uninstall program");
        // Both the uninstaller's name and its path must be known, or the item fails as an invalid
        // path.
        if (s_.UninstallerExeName.empty() || s_.UninstallerPath.empty()) {
            s_.log.WriteEvent(L" - Uninstall support is not enabled so we can't create this link");
            return false;
        }
        item.Target = s_.UninstallerPath;
        // The uninstaller is started with the uninstall definition's path as its argument.
        item.Arguments = s_.UninstallDefinitionPath;
        // Only the placeholder icon is replaced; an explicit icon file stays.
        if (base::EqualsNoCase(item.IconFile, L"<UNINSTALLPROGRAM>")) {
            item.IconFile = s_.UninstallerPath;
            item.IconIndex = L"0";
        }
        // Parsed later as the show command; SW_SHOW has the value 5.
        item.WindowState = L"5";
        return true;
    }

    // A shortcut of this name exists: one carrying the program's name is ours
    // from an earlier installation and is replaced; any other keeps its name
    // and the new one takes the next free number.
    bool FreeName(const std::wstring& folder, const wchar_t* extension, std::wstring& name) {
        const std::wstring existing = folder + L"\\" + name + extension;
        // Containment ignores case: with ProgramName "Acme", an existing "Acme Help" is replaced,
        // while an existing "Readme" stays and the new shortcut becomes "Readme (2)".
        if (!s_.ProgramName.empty() && base::ContainsNoCase(name, s_.ProgramName)) {
            s_.log.WriteEvent(L" - Link already exists but it contains the program name so it will be overwritten");
            // It waits aside until the installation completes, so that a
            // rollback can put it back; it is not the uninstaller's to restore.
            const std::wstring aside = base::JoinPath(
                s_.TempFolder, L"KVXSetAside-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(++setAside_) + extension);
            // Recorded before the move, so a rollback knows where the old shortcut went.
            s_.journal.Record({journal::ChangeKind::FileSetAside, existing, aside});
            ::SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::MoveFileExW(existing.c_str(), aside.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING);
            // Success means the original path is gone; if it remains, the item fails rather than
            // falling back to numbering.
            if (!FileExists(existing)) return true;
            s_.log.WriteEvent(L" - Removal of existing link failed.");
        } else if (auto free = FreeShortcutName(name, [&](const std::wstring& candidate) {
                       return FileExists(folder + L"\\" + candidate + extension);
                   })) {
            name = *free;
            s_.log.WriteEvent(L" - Link already exists so this one has been renamed to: " + name);
            return true;
        }
        Error(L" - Link cannot be created because a link with the same name already exists");
        return false;
    }

    void Error(const wchar_t* line) {
        error_ = true;
        s_.log.WriteEvent(line);
    }

    RunState& s_;
    // Numbers the set-aside files within this run.
    int setAside_ = 0;  // shortcuts replaced in this run
    bool patch_;
    std::vector<std::wstring> patchedGroups_;
    ShortcutBoxes boxes_;
    // Number of items per shell folder that use a program-group keyword; two or more give a group
    // folder of the program's name.
    std::map<int, int> programsCount_;
    bool error_ = false;
};

// COM for the shell's link object, for the length of the phase.
class ComScope {
public:
    // Only a successful call, S_FALSE included, is balanced by CoUninitialize; a failed one is
    // not.
    ComScope() : hr_(::CoInitialize(nullptr)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT hr_;
};

}  // namespace

void CreateShortcuts(RunState& s) {
    // With no links COM is never initialised.
    if (s.items.Links.empty()) return;
    ComScope com;
    ShortcutRun run(s);
    // A RuntimeError from any item skips every remaining item; the user then sees the
    // shortcut-problem notice instead of the not-created one.
    try {
        for (const ShortcutItem& item : s.items.Links) run.Make(item);
    } catch (const base::RuntimeError& e) {
        s.log.Write(L"**MAJOR LINK ERROR ENCOUNTERED!**");
        s.log.Write(L"ERROR NUMBER: " + std::to_wstring(e.number()));
        s.log.Write(L"ERROR DESCRIPTION: " + e.description());
        s.log.Write(L"");
        s.log.WriteEvent(L" - Link processing suspended - Installation will now continue.");
        s.notices.Tell(s.LangText(definition::LangString::ShortcutProblemContinuing));
        return;
    }
    // Failures logged per item reach the user only here, once, after all items have been tried.
    if (!run.failed()) return;
    s.log.Write(L"");
    s.log.WriteEvent(L" - An error occurred trying to set one or more links so show message to user and then continue");
    const std::wstring text = s.LangText(definition::LangString::ShortcutsNotCreated);
    // A silent patch puts the message in its report; any other run, silent or not, tells it
    // through the notices.
    if (s.RunMode == definition::RunMode::Silent && phases::IsPatch(s)) {
        // A patch's missing removal shortcut is worth a word even in a silent
        // run: in its report, as nobody is there to read a box.
        s.PendingMessage = text;
        s.notices.Report(s.PendingMessage, text, text, L"");
    } else {
        s.notices.Tell(text);
    }
}

}  // namespace engine
