// What the requirement checks and the handling of a missing component work
// with: the definition's settings, the requirement being handled, the
// computer, the language, the log, and the notices through which they reach
// the user and end the run.  The application hands one in; nothing here
// knows the rest of the run.
#pragma once

#include <string>

#include "base/notices.h"
#include "base/redirection_scope.h"
#include "definition/language.h"
#include "definition/program_settings.h"
#include "fileio/log_writer.h"
#include "fileio/text_files.h"
#include "prerequisites/os_info.h"
#include "prerequisites/requirement_state.h"

namespace prerequisites {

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
    base::Notices& notices;
    RequirementFolders folders;
    const std::wstring& commandLine;
    const int& definitionCodePage;
    const bool& isAdmin;
    // The account decision's elevation code (see the log's header).
    const int& elevationCode;

    // Nobody sees the run: no box, no browser, the silent report instead.
    bool Silent() const { return settings.RunMode == definition::RunMode::Silent; }
    std::wstring LangText(definition::LangString id) const { return language.Text(id); }
    std::wstring FillLangText(definition::LangString id, const std::wstring& p1, const std::wstring& p2) const {
        return language.Text(id, p1, p2);
    }
    bool LanguageIsEnglish() const { return !language.IsLoaded() || language.IsEnglish(); }
};

}  // namespace prerequisites
