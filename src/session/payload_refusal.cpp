/*
 * Stops a run before any change when <INSTALL> sources are absent from the package folder.
 * MissingPayloadThatStops asks the definition layer which sources do not exist and drops those
 * allowed to be missing. RefuseMissingPayload then writes every name to an abort log. It puts at
 * most ten names plus a count into the message and the silent report, and aborts with the
 * missing-definition exit code.
 */
#include "session/payload_refusal.h"

#include "base/exit_codes.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "session/load_definition.h"
#include "definition/payload_check.h"
#include "definition/program_settings.h"
#include "fileio/file_checks.h"
#include "session/abort.h"
#include "engine/log.h"

namespace session {

namespace {

// A box with a few hundred names helps nobody: the log has them all.
constexpr std::size_t kNamesInMessage = 10;

// Paths are tested with the session's long-path setting. An empty result means nothing stops the
// run, including when an <INSTALL> line is itself faulty.
std::vector<definition::MissingPayload> MissingPayloadThatStops(const Session& s, const std::wstring& packageFolder) {
    const bool longPaths = s.LongPathInstall;
    std::vector<definition::MissingPayload> missing;
    try {
        definition::ItemsContext context;
        // The setup folder is set to the package folder, so sources are looked for beside
        // Setup.exe.
        context.SetupFolder = packageFolder;
        context.CommandLine = s.CommandLine;
        context.SystemFolder = s.SystemFolder;
        missing = definition::FindMissingPayload(
            s.definition.lines, s.sections[definition::Section::Install], context,
            [longPaths](const std::wstring& path, bool folder) {
                return fileio::PathOfKindExists(path, folder, longPaths);
            });
    } catch (const definition::ItemsError&) {
        // A faulty <INSTALL> line is reported with its own message when the
        // item lines are read.
        return {};
    }
    // Only sources whose absence would stop the installation are kept.
    std::erase_if(missing, [](const definition::MissingPayload& m) { return m.mayBeMissing; });
    return missing;
}

std::wstring Described(const definition::MissingPayload& m) {
    return m.path + (m.folder ? L" (folder, setup definition line " : L" (setup definition line ") +
           std::to_wstring(m.line) + L")";
}

// The first names, and how many more, for the message and the report.
std::vector<std::wstring> NamesToShow(const std::vector<definition::MissingPayload>& missing) {
    std::vector<std::wstring> names;
    // With 13 missing, the first 10 are described and "... and 3 more" follows, giving 11 entries;
    // with 10 or fewer, no count line is added.
    for (std::size_t i = 0; i < missing.size() && i < kNamesInMessage; ++i) names.push_back(Described(missing[i]));
    if (missing.size() > kNamesInMessage)
        names.push_back(L"... and " + std::to_wstring(missing.size() - kNamesInMessage) + L" more");
    return names;
}

}  // namespace

void RefuseMissingPayload(Session& s) {
    if (definition::IsDiagnosticRun(s.CommandLine)) return;
    const std::wstring packageFolder = base::WithoutTrailingBackslash(s.SourceFolder);
    const std::vector<definition::MissingPayload> missing = MissingPayloadThatStops(s, packageFolder);
    if (missing.empty()) return;

    // The log lies where an installation's log would: beside Setup.exe,
    // named after the program.
    s.SetupFolder = packageFolder;
    s.ProgramId = definition::MakeProgramId(s.ProgramName);
    std::vector<std::wstring> logLines = {L"**FILES OF THE PACKAGE MISSING**"};
    for (const definition::MissingPayload& m : missing) logLines.push_back(L" - Missing: " + Described(m));
    logLines.push_back(L"**INSTALL FAILED!**");
    WriteAbortLog(s, logLines);

    const std::vector<std::wstring> names = NamesToShow(missing);
    std::wstring message = s.LangText(definition::LangString::PackageFilesInaccessible) +
                           L"\r\n\r\nMissing from the package:";
    for (const std::wstring& name : names) message += L"\r\n" + name;
    // An empty LogPath leaves the log sentence out of the message.
    if (!s.LogPath.empty()) message += L"\r\n\r\nThe installation log lists them: " + s.LogPath;
    std::wstring silentShort = std::wstring(session::kPackageFilesInaccessibleEnglish) + L" Missing from the package:";
    // The first name follows a blank and the rest follow "; ", and a full stop closes the list.
    // The report stays one line, as the report file requires.
    for (std::size_t i = 0; i < names.size(); ++i) silentShort += (i == 0 ? L" " : L"; ") + names[i];
    Abort(s, message, silentShort + L".", base::kExitDefinitionMissing);
}

}  // namespace session
