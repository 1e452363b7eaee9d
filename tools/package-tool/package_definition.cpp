/*
 * Reads a definition the way Setup.exe would on a fixed Windows 10 workstation started with
 * /SILENT. It undoes the stored form, refuses unmarked UTF-8 and decodes the text. It then finds
 * the sections, parses the program settings in two passes and parses the install items. A fault
 * comes back as nullopt, with its message in error.
 */
#include "package_definition.h"

#include "definition/definition_errors.h"
#include "definition/definition_text.h"
#include "definition/program_settings_parser.h"
#include "definition/sections.h"
#include "definition/stored_definition.h"
#include "fileio/encoding_sniffer.h"
#include "fileio/text_encoding.h"
#include "prerequisites/os_list.h"
#include "prerequisites/os_name.h"

namespace package_tool {

namespace {

// Where deployment systems run packages today.
prerequisites::OsInfo DeploymentWindows() {
    // The version record is fixed (10.0, build 19045, NT workstation), so conditions on Windows
    // are judged against it rather than against the computer running the tool.
    prerequisites::VersionRecord record;
    record.MajorVersion = 10;
    record.BuildNumber = 19045;
    record.PlatformId = prerequisites::kPlatformNt;
    record.HasExtended = true;
    record.ProductType = prerequisites::kProductWorkstation;
    return prerequisites::InterpretVersionRecord(record, true);
}

definition::ParseContext DeploymentContext() {
    const prerequisites::OsInfo os = DeploymentWindows();
    definition::ParseContext context;
    // /SILENT matches the switch in the Intune install command line. Warnings are dropped, and
    // randomUnit returns 0.0 each time, so no random draw varies between runs.
    context.commandLine = L"/SILENT";
    context.osMatches = [os](std::wstring_view list) { return prerequisites::MatchOsList(os, list); };
    context.osMajor = os.OsMajor;
    context.osMinor = os.OsMinor;
    context.showWarning = [](std::wstring_view) {};
    context.randomUnit = [] { return 0.0; };
    return context;
}

}  // namespace

std::optional<PackageDefinition> ReadPackageDefinition(const std::string& bytes, std::wstring& error) {
    // DecByteArrayBinary is applied to stored and plain input alike; main's StoredForm relies on
    // it giving the plain text back for either.
    const std::string plain = definition::DecByteArrayBinary(bytes);
    const fileio::ByteView plainBytes(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
    if (fileio::IsUnmarkedUtf8(plainBytes)) {
        error = definition::UnmarkedUtf8Error().message;
        return std::nullopt;
    }
    const fileio::DecodedBuffer decoded = fileio::DecodeBuffer(plainBytes, fileio::kCodePageAuto);
    definition::ParseContext context = DeploymentContext();
    PackageDefinition result;
    try {
        definition::DefinitionText text = definition::PrepareDefinitionText(decoded.text, context);
        const definition::SectionTable sections = definition::FindSections(text.lines);
        definition::ParseProgramSettings(1, text.lines, sections, context, result.settings);
        // Nothing is installed yet: an upgrade package finds nothing to
        // upgrade, and its lines about the old version's folder go.
        context.noUpgradeFolder = result.settings.InstallType == definition::InstallKind::ApplicationWithUpgradeSupport;
        // Pass 2 needs noUpgradeFolder, which comes from pass 1's InstallType. The items below get
        // the same flag, and the uninstaller name from the settings.
        definition::ParseProgramSettings(2, text.lines, sections, context, result.settings);
        definition::ItemsContext items;
        items.UninstallerExeName = result.settings.UninstallerExeName;
        items.CommandLine = context.commandLine;
        items.NoUpgradeFolder = context.noUpgradeFolder;
        items.showMessage = [](const std::wstring&) {};
        result.items = definition::ParseInstallItems(text.lines, definition::ItemSectionsOf(sections), items);
    } catch (const definition::DefinitionError& fault) {
        error = fault.message;
        return std::nullopt;
    } catch (const definition::ItemsError& fault) {
        error = fault.message;
        return std::nullopt;
    }
    return result;
}

}  // namespace package_tool
