// The setup definition the way a run reads it: unscrambled and decoded,
// conditional blocks applied, sections found, the first settings pass, the
// placeholders, the second pass and the install items.  Input: one byte of
// settings (which Windows the conditional blocks see, the folders, the
// command line), then the definition file's bytes.
#include "definition/definition_errors.h"
#include "definition/definition_text.h"
#include "definition/install_items.h"
#include "definition/program_settings_parser.h"
#include "definition/stored_definition.h"
#include "fuzz_support.h"
#include "fuzz_system.h"

namespace {

constexpr const wchar_t* kCommandLines[] = {L"", L"/SILENT", L"/PASSIVE /NOERRORFILE", L"/LANGFORCE:GERMAN /UO"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const std::string plain =
        definition::DecByteArrayBinary(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const fileio::DecodedBuffer decoded = fileio::DecodeBuffer(
        fuzz::Bytes(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), fileio::kCodePageAuto);

    definition::ParseContext context;
    context.commandLine = kCommandLines[flags >> 6];
    context.osMatches = [flags](std::wstring_view list) { return (list.size() + flags) % 2 == 0; };
    context.osMajor = flags & 16 ? 5 : 10;
    context.osMinor = 1;
    context.setupFolder = L"D:\\Package";
    context.noUpgradeFolder = flags & 32;
    context.langForce = flags & 128 ? L"GERMAN" : L"";
    context.showWarning = [](std::wstring_view) {};
    context.randomUnit = [] { return 0.5; };

    definition::DefinitionText definition = definition::PrepareDefinitionText(decoded.text, context);
    try {
        const definition::SectionTable sections = definition::FindSections(definition.lines);
        definition::ProgramSettings settings;
        definition::ParseProgramSettings(1, definition.lines, sections, context, settings);
        fuzz::FuzzSystem system;
        bool needsAdminFolders = false;
        definition::ReplaceStageOne(definition.lines, fuzz::FuzzInputs(flags), system, needsAdminFolders);
        definition::ParseProgramSettings(2, definition.lines, sections, context, settings);

        definition::ItemsContext items;
        items.SetupFolder = context.setupFolder;
        items.UninstallerExeName = settings.UninstallerExeName;
        items.CommandLine = context.commandLine;
        items.SystemFolder = L"C:\\Windows\\System32";
        items.NoUpgradeFolder = context.noUpgradeFolder;
        items.LanguageName = L"ENGLISH";
        items.showMessage = [](const std::wstring&) {};
        definition::InstallItems parsed =
            definition::ParseInstallItems(definition.lines, definition::ItemSectionsOf(sections), items);
        definition::ChangeLinkScope(parsed, 1 + flags % 2, [&system](int csidl) { return system.SpecialFolder(csidl); });
        definition::CheckLinkScope(parsed, true);
    } catch (const definition::DefinitionError&) {
        // A faulty definition ends the run with its message: the answer expected.
    } catch (const definition::ItemsError&) {
    }
    definition::DiagnosticDumps(L"/DATDIAG2", definition);
    return 0;
}
