// What the requirement checks and the handling of a missing component work
// with: the definition's settings, the requirement being handled, the
// computer, the language, the log, and a host through which they reach the
// user.  The application hands one in; nothing here knows the rest of the
// run, and a step that must end the run throws base::SetupExit itself.
#pragma once

#include <string>

#include "base/redirection_scope.h"
#include "definition/language.h"
#include "definition/program_settings.h"
#include "fileio/log_writer.h"
#include "fileio/text_files.h"
#include "prerequisites/os_info.h"
#include "prerequisites/requirement_state.h"

namespace prerequisites {

// How a requirement step reaches the user, and the log beyond its own lines.
class RequirementHost {
public:
    virtual ~RequirementHost() = default;
    // The message in the program's box under this title (empty: "Notice");
    // a silent run records the short text and the detail in the silent
    // error report instead.
    virtual void Report(const std::wstring& message, const std::wstring& silentShort,
                        const std::wstring& silentDetail, const std::wstring& title = L"") = 0;
    // The message in the program's box; the caller has made sure that
    // somebody sees the run.
    virtual void Show(const std::wstring& message) = 0;
    // The message in a plain system box (for faults of the computer itself);
    // a silent run reports it.
    virtual void ReportInSystemBox(const std::wstring& message, const std::wstring& title) = 0;
    // A run that ends before installing gets a log of its own: the header
    // and this line.
    virtual void WriteAbortLog(const std::wstring& line) = 0;
    // A run that ends during the installation: its log written out and the
    // helper files it extracted deleted.
    virtual void CloseLog() = 0;
};

// The run's folders that the checks and the installers use.
struct RequirementFolders {
    const std::wstring& temp;
    const std::wstring& system;
    const std::wstring& setup;
    const std::wstring& programFiles;
};

// References into the application's state: each reads what is current when
// it is used (the account decision, for one, comes after the context is made).
struct RequirementContext {
    definition::ProgramSettings& settings;
    RequirementState& state;
    const OsInfo& os;
    const definition::Language& language;
    fileio::LogWriter& log;
    fileio::TextFiles& files;
    base::RedirectionSwitch& redirection;
    RequirementHost& host;
    RequirementFolders folders;
    const std::wstring& commandLine;
    const int& definitionCodePage;
    const bool& isAdmin;
    // The account decision's elevation code (see the log's header).
    const int& elevationCode;

    // Nobody sees the run: no box, no browser, the silent report instead.
    bool Silent() const { return settings.RunMode == 2; }
    std::wstring LangText(definition::LangString id) const { return language.Text(id); }
    std::wstring FillLangText(definition::LangString id, const std::wstring& p1, const std::wstring& p2) const {
        return language.Text(id, p1, p2);
    }
    bool LanguageIsEnglish() const { return !language.IsLoaded() || language.IsEnglish(); }
};

// Ends the run with this exit code: the log reaches its file first.
[[noreturn]] void EndRun(RequirementContext& c, int exitCode);

// Reports the message (or, silently, the short text with the message as
// detail) and ends the run.
[[noreturn]] void StopRun(RequirementContext& c, const std::wstring& message, const std::wstring& silentShort,
                          int exitCode);

}  // namespace prerequisites
