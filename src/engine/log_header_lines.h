// The lines of the log header, built from a record of everything the header
// reports.  Gathering the record asks the session and Windows; turning it
// into lines asks nothing, so every line's wording and order can be checked
// from a table of records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definition/program_settings.h"
#include "machine/system_measurements.h"
#include "prerequisites/os_info.h"

namespace engine {

// Normal: an installation follows, or this is the diagnostic run.  Abort:
// the header alone, for a run that a prerequisite ends before installing.
enum class LogHeaderMode { Normal = 0, Abort = -1 };

struct FileFacts {
    bool exists = false;
    std::uint64_t size = 0;  // 0 when unknown
};

struct LogHeaderFacts {
    // The package and how it was started.
    std::wstring programName, versionSuffix, commandLine;
    std::wstring startedAt;       // date and time the log was started
    std::wstring runtimeVersion;  // empty when it cannot be read
    bool runFromTemp = false;
    definition::RunMode runMode = definition::RunMode::Wizard;

    // PRELIMINARY INFO
    bool uninstallSupport = false;
    std::wstring installType, declaredInstallType, foundProduct, foundFolder;
    bool wizard4Style = false, wizard5Style = false, wizard6Style = false;
    std::wstring guiType, wizardLeftImage, wizardSmallImage, languageName;
    std::wstring setupFolder, installFolder;

    // WINDOWS INFO
    prerequisites::OsInfo os;
    std::wstring noInstallOs;
    int depPolicy = -1;
    std::wstring windowsFolder, systemFolder, systemFolder32, programFilesFolder;

    // USER INFO
    bool bypassAdminCheck = false;
    std::wstring processAccountName;
    bool isAdmin = false, adminTreatedAsNonAdmin = false;
    std::wstring loggedOnUserName;
    int loggedOnUserAdminState = 2;
    int userInfoError = 0;
    bool impersonateUser = false;
    int usedInstallMode = 0;

    // HARDWARE INFO
    int screenWidth = 0, screenHeight = 0;
    int bitDepth = -1;  // -1: unknown
    machine::ProcessorFacts processor;
    std::wstring diskLetter, diskTotal, diskFree;  // size texts, empty when unreadable
    std::wstring memoryTotal, memoryFree;

    // CUSTOM PREREQUISITE CHECK RESULTS: one entry per result text.
    bool hasCustomPrerequisites = false;
    std::vector<std::vector<std::wstring>> prerequisiteResults;

    // The line that opens the installation, and the diagnostic run's files.
    std::wstring beginAt;
    FileFacts gif89InSystem, psapiInSystem, psapiInSource;
};

std::vector<std::wstring> LogHeaderLines(const LogHeaderFacts& facts, LogHeaderMode mode);

}  // namespace engine
