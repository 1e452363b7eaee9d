// The install items: the typed lists that the item sections of the setup
// definition turn into (files, upgrade files, shortcuts, registry
// statements, uninstall data, licence text, programs to run, publisher).
// Parsing is pure: everything the session knows that the grammar depends on
// comes in through ItemsContext, and the one thing that needs the system
// (special folders for the shortcut scope) comes in as a callback.
//
// Lists are std::vectors; "item n" of the definition's own numbering is
// element n - 1.
#pragma once

#include "definition/sections.h"

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace definition {

// A value that a statement did not give.  No definition can contain this
// text, so a real value never compares equal to it.
inline constexpr wchar_t kNotGivenMark[] = L"9P9P9P9P9P9P9P9P9P9P9P9P9P9P9P9PLLLLKJGB";

// One line of <INSTALL>.
struct FileItem {
    std::wstring SourcePath;  // SetupFolder + "\" + source text (may end with "<RECURSIVE>")
    std::wstring TargetPath;
    int ErrorMode = 1;      // 0: errors in this item are skipped
    int OverwriteMode = 0;  // 1: an existing target may be overwritten
    int AccessView = 0;     // 0, 32 ("acc32") or 64 ("acc64")
    int RegisterMode = 0;   // 0 by type, 1 never, 2 32-bit, 3 64-bit, 4 always
    int NoUpgrade = 0;      // 1 marked "<NOUPGRADE>"; upgrade processing sets 2 (carried over)
    int Attributes = -1;    // -1 leave; else 0 normal, +1 read-only, +2 hidden
};

// How an upgrade carries one item of <UPGRADEFILES> across the old
// version's removal; the parser leaves it undecided, upgrade processing
// decides.
enum class UpgradeMode {
    Undecided,      // carried through the temporary area
    KeptByRecords,  // stays in place: the old records were edited to spare it
    ThroughTemp,    // carried through the temporary area, decided so
    StaysInPlace,   // old and new place are one and nothing of the old version takes it
};

// One line of <UPGRADEFILES>.
struct UpgradeFileItem {
    std::wstring From;
    std::wstring To;
    UpgradeMode Mode = UpgradeMode::Undecided;
};

// One line of <LINKS>.
struct ShortcutItem {
    std::wstring Target;
    std::wstring Location;
    std::wstring Name;
    std::wstring Arguments;
    std::wstring IconFile;
    std::wstring IconIndex;
    std::wstring WindowState = L"5";
    bool NoUac = false;
};

// One statement of <REGISTRY>.  CREATEKEY:/DELETEKEY: fill Key only,
// DELETEVALUE: also ValueName; the rest belongs to SETKEYVALUE:.
struct RegistryStatement {
    std::wstring Key;
    std::wstring ValueName;  // empty for the key's default value
    std::wstring Data;
    std::wstring Type;  // "STRING" unless "<TYPE>" says otherwise
    std::wstring Condition = kNotGivenMark;
    std::wstring DataFile;
    int DataLine = 1;
    std::wstring Text;  // the whole trimmed line, for the log
    int View = 0;       // 0 default view, 32 or 64
    bool Keep = false;  // the uninstaller leaves the change in place
};

// One line of <RUNPROGRAMS>.
struct RunProgramItem {
    std::wstring Command;
    bool Wait = true;        // off with "<NOWAIT>"
    bool NaRunAsNa = false;  // "<NARUNASNA>"
};

struct InstallItems {
    std::vector<FileItem> InstallFiles;
    bool UninstallerSlot = false;  // InstallFiles[0] is reserved for the uninstaller
    std::vector<UpgradeFileItem> UpgradeFileItems;
    std::vector<ShortcutItem> Links;

    std::vector<RegistryStatement> CreateKeyStatements;
    std::vector<RegistryStatement> DeleteKeyStatements;
    std::vector<RegistryStatement> DeleteValueStatements;
    std::vector<RegistryStatement> SetKeyValueStatements;

    std::vector<std::wstring> KeepFiles;  // at most 10
    std::vector<std::wstring> ExtraUninstallFiles;
    std::vector<std::wstring> UninstallRegistryLines;
    std::vector<std::wstring> UninstallRunPrograms;

    std::wstring DisclaimerText;  // every line followed by CR LF
    int DisclaimerType = -1;
    int TextType = 0;
    std::wstring DisclaimerFile;  // for the active language, else the default one

    std::vector<RunProgramItem> RunPrograms;

    std::wstring Publisher;
    std::wstring PublisherUrl;
    std::wstring SupportUrl;

    std::wstring LinkScope;  // "ALL", "USER" or empty (CheckLinkScope)
};

// The item sections' bounds (the content is the lines strictly between the
// tags).
struct ItemSections {
    SectionBounds PublisherInfo;
    SectionBounds UpgradeFiles;
    SectionBounds Install;
    SectionBounds Links;
    SectionBounds Registry;
    SectionBounds UninstallFiles;
    SectionBounds UninstallRegistry;
    SectionBounds Disclaimer;
    SectionBounds RunPrograms;
    SectionBounds UninstallRunPrograms;
};

// What the session supplies to the item parser.
struct ItemsContext {
    std::wstring SetupFolder;         // without trailing backslash
    std::wstring UninstallerExeName;  // empty without uninstall support
    std::wstring CommandLine;         // "/NOERRORFILE" is looked for here
    std::wstring SystemFolder;        // wildcard file lines may not go here
    bool NoUpgradeFolder = false;     // lines with "<UPGRADEFOLDER>" are emptied first
    // Upgrade files of an elevated run for a standard user: the upgrade-file
    // lines are expanded a second time in the other profile (one entry per
    // line of the section, in order).  A line whose two expansions differ
    // yields a second upgrade item unless NaNoUpgradeAdmin is on.
    bool ImpersonateUser = false;
    bool NaNoUpgradeAdmin = false;
    std::vector<std::wstring> UpgradeFileLinesOtherProfile;
    std::wstring LanguageName;  // the active language, for <DISCLAIMER> "<USE>" lines
    // Shows a message and returns; parsing goes on (a faulty SETKEYVALUE:).
    std::function<void(const std::wstring&)> showMessage;
};

// A fault in the definition that ends the run: the caller shows the message
// in the program's message box and exits with the code.
struct ItemsError {
    ItemsError(std::wstring text, int code = 2) : message(std::move(text)), exitCode(code) {}

    std::wstring message;
    int exitCode = 2;
    // Where the fault is, when the section's parser knows: the line counted
    // from the section's start tag (1 is the line after it; ParseInstallItems
    // makes it a line of the definition) and the key of that line.
    int line = 0;
    std::wstring key;
};

// The item sections of the definition's section table.
ItemSections ItemSectionsOf(const SectionTable& table);

// Fills every list from the item sections.  Lines holding "<UPGRADEFOLDER>"
// are emptied in place while context.NoUpgradeFolder is on, as the settings
// parser does for its own sections.  Throws ItemsError.
InstallItems ParseInstallItems(std::vector<std::wstring>& lines, const ItemSections& sections,
                               const ItemsContext& context);

// The folder of a shell special-folder code (CSIDL), or empty when unknown.
using SpecialFolderLookup = std::function<std::wstring(int csidl)>;

// Mode 1 turns every all-users shortcut location into its current-user
// form, mode 2 the reverse; keywords and the folders of the special-folder
// pairs alike.
void ChangeLinkScope(InstallItems& items, int mode, const SpecialFolderLookup& specialFolder);

// Sets LinkScope from the keyword locations; with the link-change option
// the locations must name one scope only.  Throws ItemsError.
void CheckLinkScope(InstallItems& items, bool showLinkChangeOption);

}  // namespace definition
