// The log header's lines: wording, order and which blocks a run gets.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log_header_lines.h"

namespace {

using engine::LogHeaderFacts;
using engine::LogHeaderLines;
using engine::LogHeaderMode;
using Lines = std::vector<std::wstring>;

// Facts for a complete ordinary installation header. Each test copies them and changes only the
// fields it checks, so every other line of the output stays as InstallationHeaderLineByLine pins
// it.
LogHeaderFacts Baseline() {
    LogHeaderFacts f;
    f.programName = L"Hello Sample";
    f.versionSuffix = L" 1.0";
    // startedAt and beginAt differ by a second, so a test can tell the header's start-date line
    // from the BEGIN line near its end.
    f.startedAt = L"01/02/2024 10:11:12";
    f.runtimeVersion = L"7.0.2600.5512";
    f.uninstallSupport = true;
    f.installType = L"Application";
    f.declaredInstallType = L"Application";
    f.guiType = L"WIZARD1";
    f.languageName = L"ENGLISH";
    f.setupFolder = L"D:\\Pkg";
    f.installFolder = L"C:\\Program Files\\Hello Sample 1.0";
    f.os.OsMajor = 6;
    f.os.OsMinor = 1;
    f.os.OsBuild = 7601;
    f.os.ServicePackText = L"Service Pack 1";
    f.os.OsName = L"Windows 7";
    f.os.OsIsNt = true;
    // Policy 2 is printed as "OS Components Only (opt-in)"; -1 and any value above 3 give
    // "Unknown".
    f.depPolicy = 2;
    f.windowsFolder = L"C:\\Windows";
    f.systemFolder = L"C:\\Windows\\system32";
    f.programFilesFolder = L"C:\\Program Files";
    // The account name carries a trailing space. AccountLines shows that a logged-on name with
    // spaces around it is printed without them.
    f.processAccountName = L"PC\\admin ";
    f.isAdmin = true;
    f.loggedOnUserName = L"PC\\admin";
    // State 1 gives "(Admin)" after the logged-on name, 0 gives "(Non-Admin)", and 2 with an empty
    // name gives the unknown-status text with userInfoError.
    f.loggedOnUserAdminState = 1;
    // Mode 100 is printed as "Admin/Normal install".
    f.usedInstallMode = 100;
    f.screenWidth = 1280;
    f.screenHeight = 1024;
    f.bitDepth = 32;
    // Count, first processor's speed, then all speeds combined. With a count of 1 the header has a
    // single "CPU speed" line, as ProcessorLinesByCount contrasts.
    f.processor = {1, 2400, 2400};
    f.diskLetter = L"C";
    f.diskTotal = L"100G";
    f.diskFree = L"12.34G";
    f.memoryTotal = L"4G";
    f.memoryFree = L"1.5G";
    f.beginAt = L"01/02/2024 10:11:13";
    return f;
}

TEST(LogHeader, InstallationHeaderLineByLine) {
    const Lines expected = {
        L"INSTALLATION LOG FILE FOR Hello Sample 1.0",
        L"",
        L"Date and time log file started: 01/02/2024 10:11:12",
        L"C run-time library (msvcrt.dll) version: 7.0.2600.5512",
        L"",
        L"**PRELIMINARY INFO**",
        L"",
        L"Uninstall Support: ENABLED",
        L"Installation Type: Application",
        L"GUI Type: WIZARD1",
        L"UI Language: ENGLISH",
        L"Installation Source: D:\\Pkg",
        L"Installation Destination: C:\\Program Files\\Hello Sample 1.0",
        L"",
        L"**WINDOWS INFO**",
        L"",
        L"OS Version: Windows 7 (6.1.7601 Service Pack 1)",
        L"Running Under 64-Bit Windows: No",
        L"DEP Policy: OS Components Only (opt-in)",
        L"Windows folder detected: C:\\Windows",
        L"System folder detected: C:\\Windows\\system32",
        L"Program Files folder detected: C:\\Program Files",
        L"",
        L"**USER INFO**",
        L"",
        L"Running under account: PC\\admin (Admin)",
        L"Install started by: PC\\admin (Admin)",
        L"Impersonation Mode: Disabled",
        L"Installation Mode: Admin/Normal install",
        L"",
        L"**HARDWARE INFO**",
        L"",
        L"Video resolution: 1280x1024",
        L"Video bit depth: 32",
        L"CPU # of processors/cores: 1",
        L"CPU speed: 2400 Mhz",
        L"Disk space total (C): 100G",
        L"Disk space free (C): 12.34G",
        L"Physical memory total: 4G",
        L"Physical memory free: 1.5G",
        L"",
        L"**PROGRAM INSTALLATION**",
        L"",
        L"01/02/2024 10:11:13 - BEGIN Program Installation",
        L"",
    };
    // Comparing whole vectors makes gtest print both sides, so a moved or missing line shows up in
    // the failure message.
    EXPECT_EQ(LogHeaderLines(Baseline(), LogHeaderMode::Normal), expected);
}

// Returns the last n lines; n must not exceed lines.size().
Lines Tail(const Lines& lines, std::size_t n) { return Lines(lines.end() - n, lines.end()); }

// Both spellings of the switch start diagnostic mode. In that mode the mark replaces the empty
// line at index 1, the PROGRAM INSTALLATION block is dropped, and the header ends with the DLL
// block and an end marker instead.
TEST(LogHeader, DiagnosticRunEndsWithTheDllBlock) {
    for (const wchar_t* commandLine : {L"/DIAG", L"/diag"}) {
        LogHeaderFacts f = Baseline();
        f.commandLine = commandLine;
        // Each pair is printed as found flag and number, e.g. {true, 12345} becomes "True/12345".
        f.gif89InSystem = {false, 0};
        f.psapiInSystem = {true, 12345};
        f.psapiInSource = {false, 0};
        const Lines lines = LogHeaderLines(f, LogHeaderMode::Normal);
        // Stops this iteration before lines[1] is read if the output is too short.
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines[1], L"***DIAGNOSTIC MODE***");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"**PROGRAM INSTALLATION**"), 0);
        const Lines end = {L"Physical memory free: 1.5G",
                           L"",
                           L"*DLL INFORMATION*",
                           L"GIF89.DLL in System Folder: False/0",
                           L"psapi.dll in System Folder: True/12345",
                           L"psapi.dll in Source Folder: False/0",
                           L"",
                           L"END DIAGNOSTIC MODE LOG FILE"};
        EXPECT_EQ(Tail(lines, end.size()), end);
    }
}

// The switch alone selects diagnostic mode. With a second switch beside it, the header is
// identical to the baseline's, which also shows that "/SHOWLOG" adds no start note.
TEST(LogHeader, DiagWithAnotherSwitchIsAnInstallationHeader) {
    LogHeaderFacts f = Baseline();
    f.commandLine = L"/DIAG /SHOWLOG";
    const Lines lines = LogHeaderLines(f, LogHeaderMode::Normal);
    EXPECT_EQ(lines, LogHeaderLines(Baseline(), LogHeaderMode::Normal));
}

TEST(LogHeader, AbortHeaderStopsAfterTheMeasurements) {
    for (const wchar_t* commandLine : {L"", L"/DIAG"}) {
        LogHeaderFacts f = Baseline();
        f.commandLine = commandLine;
        const Lines lines = LogHeaderLines(f, LogHeaderMode::Abort);
        EXPECT_EQ(lines[1], L"") << "no diagnostic mark in an abort log";
        EXPECT_EQ(Tail(lines, 2), (Lines{L"Physical memory free: 1.5G", L""}));
    }
}

// The lines between the runtime line's empty line and PRELIMINARY INFO.
Lines StartNotes(const LogHeaderFacts& f) {
    // The lines after the runtime line and its empty line, up to the PRELIMINARY INFO heading. The
    // search uses the baseline runtime version, so callers must leave runtimeVersion as Baseline
    // sets it. With no notes, first + 2 equals last and the result is empty.
    const Lines lines = LogHeaderLines(f, LogHeaderMode::Normal);
    auto first = std::find(lines.begin(), lines.end(), L"C run-time library (msvcrt.dll) version: 7.0.2600.5512");
    auto last = std::find(lines.begin(), lines.end(), L"**PRELIMINARY INFO**");
    return Lines(first + 2, last);
}

// Each case gives the notes between the runtime block and PRELIMINARY INFO. Some notes carry their
// own empty line and some do not: "/IU" alone adds one line, while "/BS" adds its line plus an
// empty one.
TEST(LogHeader, HowTheRunWasStartedIsNoted) {
    struct Case {
        const wchar_t* commandLine;
        bool runFromTemp;
        // Passive adds "PASSIVE/SEMI-SILENT INSTALL!" and Silent adds "VERY SILENT INSTALL!", each
        // after the other notes.
        definition::RunMode runMode;
        Lines notes;
    };
    const Case cases[] = {
        {L"", false, definition::RunMode::Wizard, {}},
        {L"/IU", false, definition::RunMode::Wizard, {L"Started by the KVX Setup Internet Update Module"}},
        {L"/IU /BS", false, definition::RunMode::Wizard,
         {L"Started by the KVX Setup Internet Update Module",
          L"Using the main setup bootstrapper", L""}},
        {L"/PS /BS", true, definition::RunMode::Passive,
         {L"Run via the patch setup stub", L"", L"Running via EXE distribution", L"",
          L"Using the main setup bootstrapper", L"", L"PASSIVE/SEMI-SILENT INSTALL!", L""}},
        {L"/SILENT", false, definition::RunMode::Silent, {L"VERY SILENT INSTALL!", L""}},
        {L"/IBS", false, definition::RunMode::Wizard, {L"Using the main setup bootstrapper", L""}},  // "/IBS" counts as "/BS"
    };
    for (const Case& c : cases) {
        LogHeaderFacts f = Baseline();
        f.commandLine = c.commandLine;
        f.runFromTemp = c.runFromTemp;
        f.runMode = c.runMode;
        // Streaming the command line names the failing case.
        EXPECT_EQ(StartNotes(f), c.notes) << c.commandLine;
    }
    // With "/IBS" next to "/IU", the update note and the bootstrapper are merged into a single
    // line. Only the first note is checked here.
    LogHeaderFacts f = Baseline();
    f.commandLine = L"/IU /IBS";
    EXPECT_EQ(StartNotes(f).front(), L"Started by the KVX Setup Internet Update Module (with bootstrapper)");
    // An empty runtime version prints "Unknown". Index 3 is the runtime line: title, empty line,
    // start date, runtime.
    f.runtimeVersion.clear();
    EXPECT_EQ(LogHeaderLines(f, LogHeaderMode::Normal)[3], L"C run-time library (msvcrt.dll) version: Unknown");
}

// Lines strictly between the first `from` and the next `to` after it. If `from` is absent both
// iterators are end and the result is empty; if `to` is absent the range runs to the end.
Lines Between(const Lines& lines, const wchar_t* from, const wchar_t* to) {
    auto first = std::find(lines.begin(), lines.end(), from);
    auto last = std::find(first, lines.end(), to);
    return Lines(first == lines.end() ? lines.end() : first + 1, last);
}

// installType is the type in effect, declaredInstallType the one the "Installation Type" line
// prints. A patch declared as an upgrade-capable application reports an "Upgrade Version". An
// application declared that way reports that none was found, even though a product is set. A plain
// application adds no line.
TEST(LogHeader, FoundVersionsByInstallType) {
    struct Case {
        const wchar_t* installType;
        const wchar_t* declared;
        Lines lines;
    };
    const Case cases[] = {
        {L"Patch", L"Patch", {L"Patch Version FOUND: Old 0.9", L"Patch Version location: C:\\Old"}},
        {L"Patch", L"ApplicationWithUpgradeSupport",
         {L"Upgrade Version FOUND: Old 0.9", L"Upgrade Version location: C:\\Old"}},
        {L"Application", L"ApplicationWithUpgradeSupport", {L"NO VERSIONS FOUND FOR UPGRADING"}},
        {L"Application", L"Application", {}},
    };
    for (const Case& c : cases) {
        LogHeaderFacts f = Baseline();
        f.installType = c.installType;
        f.declaredInstallType = c.declared;
        // The found product and folder are set in every case, so the lines differ only by the two
        // types.
        f.foundProduct = L"Old 0.9";
        f.foundFolder = L"C:\\Old";
        const Lines lines = LogHeaderLines(f, LogHeaderMode::Normal);
        // The start marker is built from the declared type, which checks that the line shows that
        // type and not installType.
        EXPECT_EQ(Between(lines, (L"Installation Type: " + std::wstring(c.declared)).c_str(), L"GUI Type: WIZARD1"),
                  c.lines)
            << c.installType << L"/" << c.declared;
    }
}

// With styles 6 and 5 both set, WIZARD5 is printed; adding style 4 gives WIZARD4 and overrides the
// baseline's WIZARD1. Image lines follow GUI Type, with the left image before the small one.
TEST(LogHeader, GuiTypeStylesAndImages) {
    LogHeaderFacts f = Baseline();
    f.wizard6Style = true;
    f.wizard5Style = true;
    f.wizardSmallImage = L"small.bmp";
    Lines lines = LogHeaderLines(f, LogHeaderMode::Normal);
    EXPECT_EQ(Between(lines, L"Installation Type: Application", L"UI Language: ENGLISH"),
              (Lines{L"GUI Type: WIZARD5", L"Wizard Small Image: small.bmp"}));
    f.wizard4Style = true;
    f.wizardLeftImage = L"left.bmp";
    lines = LogHeaderLines(f, LogHeaderMode::Normal);
    EXPECT_EQ(Between(lines, L"Installation Type: Application", L"UI Language: ENGLISH"),
              (Lines{L"GUI Type: WIZARD4", L"Wizard Left Image: left.bmp", L"Wizard Small Image: small.bmp"}));
}

// On 64-bit Windows the flag prints "Yes". With "all32bit" in noInstallOs, a 64-bit-only line
// follows. The system folder splits into 64-bit and 32-bit lines, and policy -1 prints "Unknown".
TEST(LogHeader, SixtyFourBitWindowsAndSixtyFourBitOnlyPackages) {
    LogHeaderFacts f = Baseline();
    f.os.OsIs64Bit = true;
    f.systemFolder32 = L"C:\\Windows\\SysWOW64";
    f.noInstallOs = L"win2000,all32bit";
    f.depPolicy = -1;
    const Lines lines = LogHeaderLines(f, LogHeaderMode::Normal);
    EXPECT_EQ(Between(lines, L"OS Version: Windows 7 (6.1.7601 Service Pack 1)", L"Program Files folder detected: C:\\Program Files"),
              (Lines{L"Running Under 64-Bit Windows: Yes", L"THIS IS A 64-BIT OS ONLY INSTALL!",
                     L"DEP Policy: Unknown", L"Windows folder detected: C:\\Windows",
                     L"System folder detected (64-bit): C:\\Windows\\system32",
                     L"System folder detected (32-bit): C:\\Windows\\SysWOW64"}));
}

// The two cases that bypass the check or run on a non-NT system print only the account line: no
// "Install started by" and no impersonation line. Treating as non-admin prints the "Admin, but
// treating as Non-Admin" wording even with isAdmin false. An empty logged-on name with state 2
// prints userInfoError, with a space before ")".
TEST(LogHeader, AccountLines) {
    struct Case {
        bool bypass, nt, isAdmin, treated, impersonate;
        const wchar_t* loggedOn;
        int state;
        Lines lines;
    };
    const Case cases[] = {
        {true, true, true, false, false, L"PC\\admin", 1,
         {L"Running under account: Unknown (Admin & User Checks Disabled)"}},
        {false, false, true, false, false, L"", 2, {L"Running under account: N/A (Admin assumed)"}},
        {false, true, false, true, true, L" PC\\user ", 0,
         {L"Running under account: PC\\admin (Admin, but treating as Non-Admin)",
          L"Install started by: PC\\user (Non-Admin)", L"Impersonation Mode: Enabled"}},
        {false, true, false, false, false, L"", 2,
         {L"Running under account: PC\\admin (Non-Admin)",
          L"Install started by: Unknown (Admin status unknown, N-U-G-I ret: 2221 )",
          L"Impersonation Mode: Disabled"}},
    };
    for (const Case& c : cases) {
        LogHeaderFacts f = Baseline();
        f.bypassAdminCheck = c.bypass;
        f.os.OsIsNt = c.nt;
        f.isAdmin = c.isAdmin;
        f.adminTreatedAsNonAdmin = c.treated;
        f.impersonateUser = c.impersonate;
        f.loggedOnUserName = c.loggedOn;
        f.loggedOnUserAdminState = c.state;
        // The error code is set in every case but appears only in the last one, whose logged-on
        // name is empty.
        f.userInfoError = 2221;
        const Lines lines = LogHeaderLines(f, LogHeaderMode::Normal);
        // The lambda puts back the empty line that follows the USER INFO heading, so each case
        // lists only its own lines.
        EXPECT_EQ(Between(lines, L"**USER INFO**", L"Installation Mode: Admin/Normal install"),
                  [&] {
                      Lines expected{L""};
                      expected.insert(expected.end(), c.lines.begin(), c.lines.end());
                      return expected;
                  }());
    }
}

// Zero processors and a bit depth of -1 each print "Unknown". A count above 1 splits the speed
// into first-processor and combined lines.
TEST(LogHeader, ProcessorLinesByCount) {
    LogHeaderFacts f = Baseline();
    f.processor = {0, 0, 0};
    f.bitDepth = -1;
    Lines lines = LogHeaderLines(f, LogHeaderMode::Normal);
    EXPECT_EQ(Between(lines, L"Video resolution: 1280x1024", L"Disk space total (C): 100G"),
              (Lines{L"Video bit depth: Unknown", L"CPU # of processors/cores: Unknown", L"CPU speed: Unknown"}));
    f.processor = {4, 2000, 8000};
    lines = LogHeaderLines(f, LogHeaderMode::Normal);
    // Starts from "Video bit depth: Unknown" because bitDepth is still -1 from the first half.
    EXPECT_EQ(Between(lines, L"Video bit depth: Unknown", L"Disk space total (C): 100G"),
              (Lines{L"CPU # of processors/cores: 4", L"CPU speed (first processor/core): 2000 Mhz",
                     L"CPU speed (all combined): 8000 Mhz"}));
}

// Custom prerequisites add their heading after the hardware block even in Abort mode and with no
// results. Each result then adds its title, its text and an empty line.
TEST(LogHeader, CustomPrerequisiteResults) {
    LogHeaderFacts f = Baseline();
    f.hasCustomPrerequisites = true;
    Lines lines = LogHeaderLines(f, LogHeaderMode::Abort);
    EXPECT_EQ(Tail(lines, 3), (Lines{L"", L"**CUSTOM PREREQUISITE CHECK RESULTS**", L""}));
    f.prerequisiteResults = {{L"Checking Runtime", L"Prerequisite passed."}, {L"Checking Db", L"Prerequisite failed."}};
    lines = LogHeaderLines(f, LogHeaderMode::Abort);
    EXPECT_EQ(Tail(lines, 8), (Lines{L"**CUSTOM PREREQUISITE CHECK RESULTS**", L"", L"Checking Runtime",
                                     L"Prerequisite passed.", L"", L"Checking Db", L"Prerequisite failed.", L""}));
}

}  // namespace
