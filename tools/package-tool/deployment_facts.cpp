/*
 * Derives the facts a deployment system needs from a package's parsed settings. DeploymentFactsOf
 * first rejects patches, packages without an uninstaller and those without a version. It then
 * fills most facts straight from the settings and builds an Add/Remove Programs entry with the
 * records helpers. Display name, version, publisher and the quiet uninstall command are read back
 * from the values those helpers produce, so they match what the records code writes.
 */
#include "deployment_facts.h"

#include <algorithm>
#include <cwctype>

#include "base/text.h"
#include "records/add_remove_programs.h"
#include "records/uninstall_definition_layout.h"

namespace package_tool {

namespace {

// Returns the text of the first value with exactly this name, or an empty string if there is none.
std::wstring ValueOf(const std::vector<records::ArpValue>& values, std::wstring_view name) {
    for (const records::ArpValue& value : values)
        if (value.name == name) return value.text;
    return {};
}

// Where an administrator's installation goes when nobody chooses a folder:
// Program Files of the entry's registry view, or "INITIALBASEPATH:".
std::optional<std::wstring> DefaultProgramFolder(const definition::ProgramSettings& s, bool view64) {
    // INITIALBASEPATH: wins when it is given; otherwise the Program Files environment variable of
    // the chosen registry view is used as text, to be expanded on the target computer.
    const std::wstring name = definition::DefaultProgramFolderName(s);
    const std::wstring base = !s.InitialBasePath.empty() ? s.InitialBasePath
                              : view64                   ? L"%ProgramW6432%"
                                                         : L"%ProgramFiles(x86)%";
    // A '<' in either the base or the name marks a placeholder that is resolved only on the
    // installing computer, so no fixed folder can be given.
    if (base.find(L'<') != std::wstring::npos || name.find(L'<') != std::wstring::npos) return std::nullopt;
    return base::JoinPath(base, name);
}

// Trims, strips every leading dot and lower-cases each extension, keeping the first occurrence in
// order. ".TXT", "txt" and "..Txt" all become a single "txt"; an extension that is empty after
// this is dropped.
std::vector<std::wstring> FileExtensions(const definition::ProgramSettings& s) {
    std::vector<std::wstring> extensions;
    for (const definition::FileTypeAssociation& association : s.FileTypeAssociations) {
        std::wstring extension = base::TrimmedCopy(association.Extension);
        while (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
        for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
        if (!extension.empty() && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            extensions.push_back(extension);
    }
    return extensions;
}

}  // namespace

std::optional<DeploymentFacts> DeploymentFactsOf(const PackageDefinition& package, std::wstring& error) {
    const definition::ProgramSettings& s = package.settings;
    if (s.InstallType == definition::InstallKind::Patch) {
        error = L"the package is a patch (TYPE:PATCH): it changes an installed program and is deployed with it, "
                L"not on its own";
        return std::nullopt;
    }
    if (s.UninstallerExeName.empty()) {
        error = L"the package has no uninstaller (UNINSTALLSUPPORT:0): Setup.exe writes no Add/Remove Programs "
                L"entry, by which deployment systems find and remove a program";
        return std::nullopt;
    }
    // A VERSION: made only of blanks counts as missing.
    if (base::Trim(s.VersionSuffix).empty()) {
        error = L"the definition gives no VERSION:, which deployment systems compare";
        return std::nullopt;
    }
    DeploymentFacts facts;
    facts.programName = s.ProgramName;
    facts.entryIn64BitView = s.InstallAs64Bit;
    // 64-bit Windows is required when the package installs as 64-bit or when NoInstallOs contains
    // ALL32BIT, compared case-insensitively.
    facts.needs64BitWindows = s.InstallAs64Bit || base::ContainsNoCase(s.NoInstallOs, L"ALL32BIT");
    // Installation is machine-wide only unless AllowNonAdmin is exactly 1; any other value keeps
    // it machine-wide.
    facts.machineOnly = s.AllowNonAdmin != 1;
    // Only the Application kind needs the previous version removed; every other kind that reaches
    // here upgrades in place.
    facts.upgrade = s.InstallType == definition::InstallKind::Application ? UpgradeWay::UninstallPrevious : UpgradeWay::Install;
    facts.fileExtensions = FileExtensions(s);
    facts.entryKeyName = records::AddRemoveProgramsKeyName(s.ProgramName, s.VersionSuffix);
    facts.publisherUrl = package.items.PublisherUrl;
    facts.supportUrl = package.items.SupportUrl;

    records::ArpFacts entry;
    entry.programName = s.ProgramName;
    entry.versionSuffix = s.VersionSuffix;
    entry.publisher = package.items.Publisher;
    // The folder is computed for the entry's own registry view.
    const std::optional<std::wstring> folder = DefaultProgramFolder(s, facts.entryIn64BitView);
    if (folder) {
        entry.programFolder = *folder;
        entry.uninstallerPath = base::JoinPath(*folder, s.UninstallerExeName);
        entry.definitionPath = base::JoinPath(*folder, records::UninstallDefinitionName(0));
    }
    const std::vector<records::ArpValue> values = records::AddRemoveProgramsValues(entry);
    facts.displayName = ValueOf(values, L"DisplayName");
    facts.displayVersion = ValueOf(values, L"DisplayVersion");
    facts.publisher = ValueOf(values, L"Publisher");
    // Without a known folder the entry has no fixed uninstaller path, so the quiet command is left
    // empty (nullopt).
    if (folder) facts.quietUninstallCommand = ValueOf(values, L"QuietUninstallString");
    return facts;
}

}  // namespace package_tool
