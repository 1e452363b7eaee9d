// The requirement checks run in the test process: their own settings and
// state, the carried language file in English, no log file, and notices
// that keep what would have reached the user.  A step that ends the run is
// caught and its exit code kept.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "definition/language_system.h"
#include "machine/program_launch.h"
#include "prerequisites/requirement_context.h"

namespace requirement_test {

// Keeps what would have reached the user; the end of the run is thrown as
// the program throws it.
class RecordingNotices final : public base::Notices {
public:
    struct Report {
        std::wstring message, silentShort, silentDetail, title;
    };
    void Show(const std::wstring& message, const std::wstring&) override { shown.push_back(message); }
    void Tell(const std::wstring& message) override { shown.push_back(message); }
    void Report(const std::wstring& message, const std::wstring& silentShort, const std::wstring& silentDetail,
                const std::wstring& title) override {
        reports.push_back({message, silentShort, silentDetail, title});
    }
    void RecordSilent(const std::wstring& silentShort, const std::wstring& detail) override {
        reports.push_back({L"", silentShort, detail, L""});
    }
    void ShowSystemBox(const std::wstring& message, const std::wstring&) override { shown.push_back(message); }
    void ReportInSystemBox(const std::wstring& message, const std::wstring& title,
                           const std::wstring& silentShort) override {
        reports.push_back({message, silentShort.empty() ? message : silentShort, message, title});
    }
    void WriteAbortLog(const std::wstring& line) override { abortLog.push_back(line); }
    void CloseLog() override { ++logsClosed; }
    void FinishLog() override {}

    std::vector<struct Report> reports;
    std::vector<std::wstring> shown, abortLog;
    int logsClosed = 0;

protected:
    void Ending(int) override {}
};

// A launcher that must not be asked: the checks at hand start no program.
struct NoPrograms final : machine::ProgramLauncher {
    machine::LaunchResult Launch(const machine::LaunchRequest& request) override {
        ADD_FAILURE() << "started " << testing::PrintToString(request.program);
        return {};
    }
};

struct RequirementRun {
    RequirementRun() {
        BOOL wow = FALSE;
        os.OsIs64Bit = ::IsWow64Process(::GetCurrentProcess(), &wow) && wow;
        os.OsMajor = 10;
        settings.RunMode = definition::RunMode::Silent;
        EXPECT_FALSE(definition::LoadLanguage(language, ::GetModuleHandleW(nullptr), L"ENGLISH"));
    }

    // How the step ended the run: its exit code, or nothing when it returned.
    template <typename Step>
    std::optional<int> EndOf(Step step) {
        try {
            step();
        } catch (const base::SetupExit& exit) {
            return exit.code;
        }
        return std::nullopt;
    }

    definition::ProgramSettings settings;
    prerequisites::RequirementState state;
    prerequisites::OsInfo os;
    definition::Language language;
    fileio::TextFiles files;
    fileio::LogWriter log{files};
    base::RedirectionSwitch redirection;
    RecordingNotices notices;
    std::wstring temp, system, setup, programFiles, commandLine;
    int codePage = 0;
    bool isAdmin = true;
    int elevationCode = 4;
    prerequisites::RequirementContext context{settings, state, os, language, log, files, redirection, notices,
                                              {temp, system, setup, programFiles}, commandLine, codePage, isAdmin,
                                              elevationCode};
};

}  // namespace requirement_test
