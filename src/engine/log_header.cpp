// The log header: what the session knows and what Windows reports, turned
// into lines by LogHeaderLines.
#include "base/text.h"
#include "definition/command_line.h"
#include "engine/driver_phases.h"
#include "machine/system_measurements.h"
#include "engine/log.h"
#include "engine/log_measurements.h"

namespace engine {

namespace {

// Copies the package's settings and start-up facts into the record. installType is the kind this
// run actually performs and declaredInstallType the kind the definition names; the two are
// compared only when the lines are made.
void GatherPackage(const RunState& s, LogHeaderFacts& f) {
    f.programName = s.ProgramName;
    f.versionSuffix = s.VersionSuffix;
    f.commandLine = s.CommandLine;
    f.startedAt = fileio::LogDateTime();
    f.runtimeVersion = RuntimeLibraryVersion();
    f.runFromTemp = s.RunFromTemp;
    f.runMode = s.RunMode;
    f.uninstallSupport = !s.UninstallerExeName.empty();
    f.installType = definition::InstallKindName(engine::phases::InstallKindOfRun(s));
    f.declaredInstallType = definition::InstallKindName(s.InstallType);
    f.foundProduct = s.FoundProduct;
    f.foundFolder = s.FoundFolder;
    f.wizard4Style = s.Wizard4Style;
    f.wizard5Style = s.Wizard5Style;
    f.wizard6Style = s.Wizard6Style;
    f.guiType = definition::GuiTypeName(s.GuiType);
    f.wizardLeftImage = s.WizardLeftImage;
    f.wizardSmallImage = s.WizardSmallImage;
    f.languageName = s.LanguageName();
    f.setupFolder = s.SetupFolder;
    f.installFolder = s.InstallFolder;
}

// Account and Windows facts are copied as the session already decided them; only the DEP policy is
// asked of the system here.
void GatherWindowsAndUser(const RunState& s, LogHeaderFacts& f) {
    f.os = s.os;
    f.noInstallOs = s.NoInstallOs;
    f.depPolicy = machine::SystemDepPolicy();
    f.windowsFolder = s.WindowsFolder;
    f.systemFolder = s.SystemFolder;
    f.systemFolder32 = s.SystemFolder32;
    f.programFilesFolder = s.ProgramFilesFolder;
    f.bypassAdminCheck = s.BypassAdminCheck;
    f.processAccountName = s.ProcessAccountName;
    f.isAdmin = s.IsAdmin;
    f.adminTreatedAsNonAdmin = s.AdminTreatedAsNonAdmin;
    f.loggedOnUserName = s.LoggedOnUserName;
    f.loggedOnUserAdminState = s.LoggedOnUserAdminState;
    f.userInfoError = s.UserInfoError;
    f.impersonateUser = s.ImpersonateUser;
    f.usedInstallMode = s.UsedInstallMode;
}

// Display, processors, disk and memory are measured afresh for every header, so a second header
// reports the values of its own moment.
void GatherHardware(const RunState& s, bool diagnostic, LogHeaderFacts& f) {
    machine::MeasureDisplay(f.screenWidth, f.screenHeight, f.bitDepth);
    f.processor = machine::MeasureProcessors();
    // The diagnostic run has no installation folder yet: the drive of the
    // folder it would be offered under stands in.
    const std::wstring& folder = diagnostic ? s.BaseFolder : s.InstallFolder;
    // Only the first character serves as the drive letter, so C:\Program Files\App gives "C". An
    // empty folder gives an empty letter, which is handed to the disk measurement as it is.
    f.diskLetter = folder.substr(0, 1);
    const machine::SizeTexts disk = machine::MeasureDisk(f.diskLetter);
    f.diskTotal = disk.total;
    f.diskFree = disk.free;
    const machine::SizeTexts memory = machine::MeasureMemory();
    f.memoryTotal = memory.total;
    f.memoryFree = memory.free;
}

// Takes each custom prerequisite's result text rather than copying it, which is why the session is
// not const here.
void GatherPrerequisiteResults(RunState& s, LogHeaderFacts& f) {
    f.hasCustomPrerequisites = !s.CustomPrerequisites.empty();
    for (auto& prerequisite : s.CustomPrerequisites) {
        if (prerequisite.ResultText.empty()) continue;
        // Each result is reported once: a later header does not repeat it.
        f.prerequisiteResults.push_back(std::move(prerequisite.ResultText));
        // Clearing after the move makes ResultText surely empty, because a moved-from container is
        // only valid, not necessarily empty. The empty check above then skips it in the next
        // header.
        prerequisite.ResultText.clear();
    }
}

void GatherDiagnosticFiles(const RunState& s, LogHeaderFacts& f) {
    const bool longPaths = s.files.LongPathSupport();
    f.gif89InSystem = DescribeFile(base::JoinPath(s.SystemFolder, L"GIF89.DLL"), longPaths);
    f.psapiInSystem = DescribeFile(base::JoinPath(s.SystemFolder, L"psapi.dll"), longPaths);
    f.psapiInSource = DescribeFile(base::JoinPath(s.SetupFolder, L"psapi.dll"), longPaths);
}

}  // namespace

// The diagnostic switch is read from the command line and decides both which folder's disk is
// measured and whether the file checks run. LogHeaderLines reads it again from facts.commandLine,
// so the two readings agree.
void WriteLogHeader(RunState& s, LogHeaderMode mode) {
    const bool diagnostic = definition::IsDiagnosticRun(s.CommandLine);
    LogHeaderFacts facts;
    GatherPackage(s, facts);
    GatherWindowsAndUser(s, facts);
    GatherHardware(s, diagnostic, facts);
    GatherPrerequisiteResults(s, facts);
    if (diagnostic) GatherDiagnosticFiles(s, facts);
    // Read after every measurement, so the BEGIN line carries the time the installation really
    // starts.
    facts.beginAt = fileio::LogDateTime();
    for (const std::wstring& line : LogHeaderLines(facts, mode)) s.log.Write(line);
    // Flushing here puts the whole header into the file before anything else runs.
    s.log.Flush();
}

}  // namespace engine
