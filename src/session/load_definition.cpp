#include "session/load_definition.h"

#include "base/errors.h"
#include "base/exit_codes.h"
#include "base/file_system.h"
#include "base/message_pump.h"
#include "base/resources.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "definition/definition_check.h"
#include "definition/definition_errors.h"
#include "definition/definition_source.h"
#include "definition/install_items.h"
#include "definition/item_paths.h"
#include "definition/line_faults.h"
#include "definition/program_settings_parser.h"
#include "definition/stored_definition.h"
#include "fileio/code_pages.h"
#include "fileio/encoding_sniffer.h"
#include "fileio/text_encoding.h"
#include "prerequisites/os_list.h"
#include "session/abort.h"
#include "session/exit.h"
#include "engine/user_context.h"

namespace session {

// A start-up step over the definition layer's parts.
using namespace definition;

namespace {


using base::PumpPendingMessages;

ParseContext MakeContext(Session& s) {
    ParseContext context;
    context.commandLine = s.CommandLine;
    const prerequisites::OsInfo os = s.os;
    context.osMatches = [os](std::wstring_view list) { return prerequisites::MatchOsList(os, list); };
    context.osMajor = s.os.OsMajor;
    context.osMinor = s.os.OsMinor;
    context.setupFolder = s.SetupFolder.empty() ? base::WithoutTrailingBackslash(s.SourceFolder)
                                                : s.SetupFolder;
    context.noUpgradeFolder = s.NoUpgradeFolder;
    context.animationUnavailable = s.AnimationUnavailable;
    context.langForce = s.LangForce;
    context.languageIsEnglish = s.LanguageIsEnglish();
    context.languageString35 = s.LangText(definition::LangString::NoUninstallerInPackage);
    context.showWarning = [&s](std::wstring_view text) { session::Notify(s, std::wstring(text)); };
    return context;
}

[[noreturn]] void EndWithDefinitionError(Session& s, const DefinitionError& error) {
    // The error may come before the settings pass reached the run mode: a
    // silent run must still report it instead of waiting on a box.
    s.RunMode = RunModeFromCommandLine(s.CommandLine);
    // The author finds the fault by its line; the text before it stays the
    // one the message always had.
    const std::wstring place = FaultPlace(error);
    const std::wstring shown = place.empty() ? error.message : error.message + L"\r\n\r\n" + place;
    // The report file holds one entry a line: the place follows a blank.
    const std::wstring reported = place.empty() ? error.message : error.message + L" " + place;
    switch (error.box) {
    case ErrorBox::Program:
        session::Abort(s, shown, reported, error.exitCode);
    case ErrorBox::System:
        session::AbortWithSystemBox(s, shown, L"Error", error.exitCode, reported);
    case ErrorBox::SystemWithAppTitle:
        session::AbortWithSystemBox(s, shown, s.AppTitle, error.exitCode, reported);
    }
    session::ExitWith(s, error.exitCode);
}

[[noreturn]] void EndUnreadable(Session& s) {
    std::wstring detail;
    // The usual slip of a package author: the definition was left loose
    // beside Setup.exe, which reads a loose one only while it is marked as
    // being worked on.
    if (base::FileExistsPlain(base::JoinPath(s.SourceFolder, kDefinitionFileName)) &&
        !base::FileExistsPlain(base::JoinPath(s.SourceFolder, kBuilderFlagFileName)))
        detail = std::wstring(kDefinitionFileName) + L" lies beside Setup.exe without the flag file " +
                 kBuilderFlagFileName + L". Embed the definition with \"package-tool embed\", or put the empty flag "
                 L"file beside it while the package is being worked on.";
    std::wstring message = s.LangText(definition::LangString::PackageFilesInaccessible);
    std::wstring silentShort = kPackageFilesInaccessibleEnglish;
    if (!detail.empty()) {
        message += L"\r\n\r\n" + detail;
        // The report file holds one entry a line: the detail follows a blank.
        silentShort += L" " + detail;
    }
    session::Abort(s, message, silentShort, base::kExitDefinitionMissing);
}

std::optional<std::string> ReadSourceBytes(Session& s) {
    // Both files are looked for in the source folder, not the current
    // directory: a package started from a script or a shortcut whose working
    // folder lies elsewhere must find its definition all the same.
    DefinitionSourceFacts facts;
    facts.fileExists = base::FileExistsPlain(base::JoinPath(s.SourceFolder, kDefinitionFileName));
    facts.flagFileExists = base::FileExistsPlain(base::JoinPath(s.SourceFolder, kBuilderFlagFileName));
    std::optional<std::string> resource = base::LoadRcData(s.Instance, kDefinitionResourceId);
    facts.resourceExists = resource.has_value();
    facts.builderPresent = s.BuilderPresent;
    facts.patchStub = definition::HasSwitch(s.CommandLine, L"/PS");
    switch (ChooseDefinitionSource(facts)) {
    case DefinitionSource::Resource:
        return resource;
    case DefinitionSource::File: {
        const std::wstring path = base::JoinPath(s.SourceFolder, kDefinitionFileName);
        const int slot = s.files.FreeSlot();
        if (slot == 0) return std::nullopt;
        s.files.OpenBinary(path, slot);
        fileio::Bytes bytes = s.files.ReadBytes(slot, 0);
        s.files.Close(slot);
        return std::string(bytes.begin(), bytes.end());
    }
    case DefinitionSource::None:
        break;
    }
    return std::nullopt;
}

void WriteDiagnosticDumps(Session& s) {
    for (const DiagnosticDump& dump : DiagnosticDumps(s.CommandLine, s.definition)) {
        try {
            const int slot = s.files.FreeSlot();
            if (slot == 0) return;
            s.files.OpenForOutput(dump.fileName, slot, s.DefinitionCodePage, true);
            s.files.WriteText(slot, dump.text, s.DefinitionCodePage, false);
            s.files.Close(slot);
        } catch (const base::RuntimeError&) {
            // A diagnostic copy that cannot be written must not stop the setup.
        }
    }
}

// The item lines become typed lists at the end of the second pass.
void ParseItems(Session& s) {
    ItemsContext context;
    context.SetupFolder = s.SetupFolder;
    context.UninstallerExeName = s.UninstallerExeName;
    context.CommandLine = s.CommandLine;
    context.SystemFolder = s.SystemFolder;
    context.NoUpgradeFolder = s.NoUpgradeFolder;
    context.NaNoUpgradeAdmin = s.NaNoUpgradeAdmin;
    context.ImpersonateUser = engine::WorksAsLoggedOnUser(s);
    context.UpgradeFileLinesOtherProfile = s.definition.upgradeFileLines;
    context.LanguageName = s.LanguageName();
    // A faulty registry statement is reported to the package author; the
    // installation goes on without it.  A silent run has nobody to read a
    // box: the text goes to the silent report and the log.
    context.showMessage = [&s](const std::wstring& text) {
        s.PendingMessage = text;
        if (s.RunMode == definition::RunMode::Silent) s.LogNotes.push_back(L" - " + text);
        session::ReportPendingMessage(s, text, text);
    };
    try {
        s.items = ParseInstallItems(s.definition.lines, ItemSectionsOf(s.sections), context);
    } catch (const ItemsError& error) {
        const std::wstring place = FaultPlace(error.line, error.key);
        if (place.empty()) session::Abort(s, error.message, error.message, error.exitCode);
        session::Abort(s, error.message + L"\r\n\r\n" + place, error.message + L" " + place, error.exitCode);
    }
    // A registry value or an environment variable may have given a path
    // that is not a full one; nothing has been copied yet.
    if (const std::vector<DefinitionError> faults = FindItemPathFaults(s.definition.lines, s.sections); !faults.empty())
        EndWithDefinitionError(s, faults.front());
    s.definition.upgradeFileLines.clear();
}

}  // namespace

void LoadDefinition(Session& s) {
    std::optional<std::string> bytes;
    try {
        bytes = ReadSourceBytes(s);
    } catch (const base::RuntimeError&) {
        bytes.reset();
    }
    if (!bytes) EndUnreadable(s);
    std::string plain = DecByteArrayBinary(*bytes, PumpPendingMessages);
    bytes.reset();
    const fileio::ByteView plainBytes(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
    // Without a mark the text is read as ANSI: every accented name would
    // reach the entry, the shortcuts and the records garbled.
    if (fileio::IsUnmarkedUtf8(plainBytes)) EndWithDefinitionError(s, UnmarkedUtf8Error());
    fileio::DecodedBuffer decoded = fileio::DecodeBuffer(plainBytes, fileio::kCodePageAuto);
    // Given back, not only emptied: the lines are made next, beside the text.
    plain.clear();
    plain.shrink_to_fit();
    s.DefinitionCodePage = decoded.codePage;
    s.files.SetDefaultCodePage(decoded.codePage);
    PumpPendingMessages();
    s.definition = PrepareDefinitionText(decoded.text, MakeContext(s));
    s.TestMode = IsTestMode(s.CommandLine);
    WriteDiagnosticDumps(s);
}

void FindSections(Session& s) {
    try {
        s.sections = definition::FindSections(s.definition.lines);
    } catch (const DefinitionError& error) {
        EndWithDefinitionError(s, error);
    }
    // A file target or a shortcut folder that is not a full path would be
    // written wherever Setup.exe was started from; refused before the first
    // screen, while nothing has changed.
    if (const std::vector<DefinitionError> faults = FindItemPathFaults(s.definition.lines, s.sections); !faults.empty())
        EndWithDefinitionError(s, faults.front());
    // A line Setup would skip without a word is refused while nothing has
    // changed; what is only doubtful goes to the log for the package author.
    std::vector<CheckProblem> problems = FindLineFaults(s.definition.lines, s.sections);
    for (const CheckProblem& problem : problems) {
        if (!problem.fatal) continue;
        DefinitionError error(problem.text);
        error.line = problem.line;
        EndWithDefinitionError(s, error);
    }
    for (CheckProblem& unknown : FindUnknownKeys(s.definition.lines, s.sections)) problems.push_back(std::move(unknown));
    for (const CheckProblem& warning : problems)
        s.LogNotes.push_back(L" - WARNING: KVXset.dat line " + std::to_wstring(warning.line) + L": " + warning.text);
}

void ParseProgramSettings(Session& s, int pass) {
    try {
        definition::ParseProgramSettings(pass, s.definition.lines, s.sections, MakeContext(s), s);
    } catch (const DefinitionError& error) {
        EndWithDefinitionError(s, error);
    }
    s.files.SetLongPathSupport(s.LongPathInstall);
    if (pass == 2) ParseItems(s);
}

void ParseProgramSettingsKeepingAccounts(Session& s) {
    const auto allowNonAdmin = s.AllowNonAdmin;
    const auto adminByNonAdmin = s.AdminByNonAdmin;
    const auto treatAdminAsNonAdmin = s.TreatAdminAsNonAdmin;
    ParseProgramSettings(s, 2);
    s.AllowNonAdmin = allowNonAdmin;
    s.AdminByNonAdmin = adminByNonAdmin;
    s.TreatAdminAsNonAdmin = treatAdminAsNonAdmin;
}

}  // namespace session
