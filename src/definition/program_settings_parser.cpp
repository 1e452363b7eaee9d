/*
 * Reads the program settings twice over the same lines. Each pass resets to defaults, then reads
 * <PROGRAMINFO>, the command-line run mode, <PREREQUISITES>, <GUI> and the message blocks. Pass 1
 * then resolves an automatic look, reads its <MISCELLANEOUS> keys and stops. Pass 2 checks the
 * name, sets the uninstaller, reads the remaining keys and throws on conflicting settings.
 */
#include "definition/program_settings_parser.h"

#include "base/text.h"
#include "definition/definition_errors.h"
#include "definition/section_parsers.h"

namespace definition {

namespace {

// The name becomes one key below the Uninstall key: a backslash would make it
// a path (the Uninstall key itself for "\\"), dots alone a name Windows
// tools cannot tell from a path segment, and a key's name has at most 255
// characters.
bool IsUsableEntryName(const std::wstring& name) {
    // "App" passes. An empty name, ".." or " . " fails the find_first_not_of test, "A\B" fails the
    // backslash test, and 256 characters fail the length test.
    constexpr std::size_t kLongestKeyName = 255;
    return name.size() <= kLongestKeyName && name.find(L'\\') == std::wstring::npos &&
           name.find_first_not_of(L". ") != std::wstring::npos;
}

}  // namespace

namespace detail {

void BlankUpgradeFolderLines(DefinitionLines& lines, SectionBounds bounds,
                             const ParseContext& context) {
    // Only lines strictly between the tags are scanned. An emptied line stays in place, so line
    // numbers keep their meaning.
    if (!context.noUpgradeFolder) return;
    for (int n = bounds.start + 1; n < bounds.end; ++n) {
        if (base::ContainsNoCase(LineAt(lines, n), L"<UPGRADEFOLDER>")) LineAt(lines, n).clear();
    }
}

}  // namespace detail

namespace {

// Pass 2 does not read "GUITYPE:" or the pass-1 <MISCELLANEOUS> keys, so
// their pass-1 values live on.
void ResetForPass(int pass, ProgramSettings& settings) {
    // Any pass other than 1 keeps the look, the three style flags, AudioLoop, AudioPlay and
    // OsDiag. Everything else, block lists included, returns to its default.
    ProgramSettings fresh;
    if (pass != 1) {
        fresh.GuiType = std::move(settings.GuiType);
        fresh.Wizard4Style = settings.Wizard4Style;
        fresh.Wizard5Style = settings.Wizard5Style;
        fresh.Wizard6Style = settings.Wizard6Style;
        fresh.AudioLoop = settings.AudioLoop;
        fresh.AudioPlay = settings.AudioPlay;
        fresh.OsDiag = std::move(settings.OsDiag);
    }
    settings = std::move(fresh);
}

void CompleteProgramInfo(ProgramSettings& s) {
    // Patches of the 5.x format name the patched program in "VERSION:".
    if (s.Patch5xFormatFlag && s.InstallType == InstallKind::Patch) {
        // A leading blank is trimmed, so " Tool" becomes "Tool". The suffix is cleared so that
        // ProgramName plus VersionSuffix does not repeat it.
        s.ProgramName = base::Trim(s.VersionSuffix);
        s.VersionSuffix.clear();
    }
}

void SetUninstaller(const ParseContext& context, ProgramSettings& s) {
    s.ProgramId = MakeProgramId(s.ProgramName);
    // A setting of 1 names the uninstaller after the id, so "My App" gives "Uninstall-MyApp.exe".
    // Any other value leaves none and warns, except for patches or when there is no callback.
    if (s.UninstallSupport == 1) {
        s.UninstallerExeName = L"Uninstall-" + s.ProgramId + L".exe";
        return;
    }
    s.UninstallerExeName.clear();
    if (s.InstallType == InstallKind::Patch || !context.showWarning) return;
    context.showWarning(context.languageIsEnglish
                            ? L"WARNING: No uninstall program was detected in this setup package. "
                              L"You will be unable to uninstall this program if you choose to "
                              L"install it."
                            : context.languageString35);
}

}  // namespace

RunMode RunModeFromCommandLine(std::wstring_view commandLine) {
    // A case-insensitive substring search, so "/PASSIVE /QUIET" is Silent and "/SILENTX" also
    // matches.
    for (auto silent : {L"/SILENT", L"/QUIET", L"/VERYSILENT"})
        if (base::ContainsNoCase(commandLine, silent)) return RunMode::Silent;
    return base::ContainsNoCase(commandLine, L"/PASSIVE") ? RunMode::Passive : RunMode::Wizard;
}

void ParseProgramSettings(int pass, DefinitionLines& lines, const SectionTable& sections,
                          const ParseContext& context, ProgramSettings& settings) {
    ResetForPass(pass, settings);

    detail::ParseProgramInfoKeys(lines, sections[Section::ProgramInfo], context, settings);
    CompleteProgramInfo(settings);
    settings.RunMode = RunModeFromCommandLine(context.commandLine);

    detail::ParsePrerequisiteKeys(lines, sections[Section::Prerequisites], context, settings);
    detail::ParseGuiKeys(lines, sections[Section::Gui], pass, context, settings);
    // Only pass 1 resolves the look; pass 2 keeps it through ResetForPass.
    if (pass == 1) detail::ResolveAutoGuiType(context, settings);
    detail::ApplyMessageBlocks(lines, sections, settings);

    if (pass == 1) {
        detail::ParseMiscellaneousPass1Keys(lines, sections[Section::Miscellaneous], context,
                                            settings);
        return;
    }

    // These checks run in pass 2 only, after CompleteProgramInfo may have moved a patch's name. A
    // missing name throws before the key-name test.
    if (settings.ProgramName.empty()) throw MissingNameError();
    if (!IsUsableEntryName(settings.ProgramName + settings.VersionSuffix)) throw UnusableNameError();
    SetUninstaller(context, settings);
    detail::ParseMiscellaneousPass2Keys(lines, sections[Section::Miscellaneous], context,
                                        settings);
    // Runs after the pass-2 keys fill PermissionItems. Permission items need an uninstaller unless
    // the package is a patch.
    if (!settings.PermissionItems.empty() && settings.UninstallerExeName.empty() &&
        settings.InstallType != InstallKind::Patch)
        throw AclWithoutUninstallSupportError();
}

}  // namespace definition
