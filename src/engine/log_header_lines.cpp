/*
 * Turns a filled LogHeaderFacts record into the header's lines without asking the session or
 * Windows anything. A small Lines collector gathers the text, and the blocks follow in a fixed
 * order: opening lines, then preliminary, Windows, user and hardware information, then custom
 * prerequisite results. An Abort header stops there. A Normal header then ends with the BEGIN
 * block of an installation or, when the recorded command line marks the diagnostic run, with the
 * file facts and the closing diagnostic line.
 */
#include "engine/log_header_lines.h"

#include "base/text.h"
#include "definition/command_line.h"
#include "engine/log_texts.h"

namespace engine {

namespace {

class Lines {
public:
    void add(std::wstring line) { lines_.push_back(std::move(line)); }
    // Despite its name, this appends a blank line; it does not ask whether the collection is
    // empty.
    void empty() { lines_.emplace_back(); }
    // A block title is always followed by an empty line.
    void title(const wchar_t* text) {
        add(text);
        empty();
    }
    // Moves the collection out and leaves this object drained, so it is called once, when the
    // header is complete.
    std::vector<std::wstring> take() { return std::move(lines_); }

private:
    std::vector<std::wstring> lines_;
};

void StartLines(Lines& out, const LogHeaderFacts& f, bool diagnostic, LogHeaderMode mode) {
    out.add(L"INSTALLATION LOG FILE FOR " + f.programName + f.versionSuffix);
    // Only a Normal header carries the diagnostic marker; an Abort header never does.
    if (diagnostic && mode == LogHeaderMode::Normal) out.add(L"***DIAGNOSTIC MODE***");
    out.empty();
    out.add(L"Date and time log file started: " + f.startedAt);
    out.add(L"C run-time library (msvcrt.dll) version: " +
            (f.runtimeVersion.empty() ? std::wstring(L"Unknown") : f.runtimeVersion));
    out.empty();
    // /IBS is looked at only when /IU is present. Unlike the notes below, this line gets no blank
    // line after it.
    if (definition::HasSwitch(f.commandLine, L"/IU")) {
        out.add(definition::HasSwitch(f.commandLine, L"/IBS")
                    ? L"Started by the KVX Setup Internet Update Module (with bootstrapper)"
                    : L"Started by the KVX Setup Internet Update Module");
    }
    // Each note is followed by its own blank line, so several notes stand as separate paragraphs.
    const auto noted = [&out](const wchar_t* text) {
        out.add(text);
        out.empty();
    };
    if (definition::HasSwitch(f.commandLine, L"/PS")) noted(L"Run via the patch setup stub");
    if (f.runFromTemp) noted(L"Running via EXE distribution");
    if (definition::StartedByBootstrapper(f.commandLine) && !diagnostic) noted(L"Using the main setup bootstrapper");
    if (f.runMode == definition::RunMode::Passive) noted(L"PASSIVE/SEMI-SILENT INSTALL!");
    if (f.runMode == definition::RunMode::Silent) noted(L"VERY SILENT INSTALL!");
}

void PreliminaryInfo(Lines& out, const LogHeaderFacts& f) {
    out.title(L"**PRELIMINARY INFO**");
    out.add(f.uninstallSupport ? L"Uninstall Support: ENABLED" : L"Uninstall Support: DISABLED");
    out.add(L"Installation Type: " + f.declaredInstallType);
    // The kind the run performs is compared with the declared kind. When both are Patch, the patch
    // lines are written. A run performed as Patch under any other non-empty declared kind reports
    // the found product as an upgrade. A run performed as Application when the definition declared
    // something else reports that nothing was found to upgrade.
    if (f.installType == L"Patch" && f.declaredInstallType == L"Patch") {
        out.add(L"Patch Version FOUND: " + f.foundProduct);
        out.add(L"Patch Version location: " + f.foundFolder);
    } else if (f.installType == L"Patch" && !f.declaredInstallType.empty()) {
        out.add(L"Upgrade Version FOUND: " + f.foundProduct);
        out.add(L"Upgrade Version location: " + f.foundFolder);
    }
    if (f.installType == L"Application" && f.declaredInstallType != L"Application")
        out.add(L"NO VERSIONS FOUND FOR UPGRADING");
    // The first wizard style that is set wins, in the order 4, 5, 6. When none is set, the GUI
    // type name is shown.
    const std::wstring gui = f.wizard4Style   ? L"WIZARD4"
                             : f.wizard5Style ? L"WIZARD5"
                             : f.wizard6Style ? L"WIZARD6"
                                              : f.guiType;
    out.add(L"GUI Type: " + gui);
    if (!f.wizardLeftImage.empty()) out.add(L"Wizard Left Image: " + f.wizardLeftImage);
    if (!f.wizardSmallImage.empty()) out.add(L"Wizard Small Image: " + f.wizardSmallImage);
    out.add(L"UI Language: " + f.languageName);
    out.add(L"Installation Source: " + f.setupFolder);
    out.add(L"Installation Destination: " + f.installFolder);
    out.empty();
}

void WindowsInfo(Lines& out, const LogHeaderFacts& f) {
    out.title(L"**WINDOWS INFO**");
    out.add(OsVersionLine(f.os));
    out.add(f.os.OsIs64Bit ? L"Running Under 64-Bit Windows: Yes" : L"Running Under 64-Bit Windows: No");
    // The text is matched anywhere and regardless of case, so ALL32BIT inside a longer list
    // counts.
    if (base::ContainsNoCase(f.noInstallOs, L"ALL32BIT")) out.add(L"THIS IS A 64-BIT OS ONLY INSTALL!");
    out.add(L"DEP Policy: " + DepPolicyText(f.depPolicy));
    out.add(L"Windows folder detected: " + f.windowsFolder);
    if (f.os.OsIs64Bit) {
        out.add(L"System folder detected (64-bit): " + f.systemFolder);
        out.add(L"System folder detected (32-bit): " + f.systemFolder32);
    } else {
        out.add(L"System folder detected: " + f.systemFolder);
    }
    out.add(L"Program Files folder detected: " + f.programFilesFolder);
    out.empty();
}

std::wstring LoggedOnUserLine(const LogHeaderFacts& f) {
    const std::wstring name = base::TrimmedCopy(f.loggedOnUserName);
    std::wstring line = L"Install started by: " + (name.empty() ? std::wstring(L"Unknown") : name);
    // States 0 and 1 give a plain answer. Any other value, including the record's default of 2,
    // shows userInfoError instead.
    switch (f.loggedOnUserAdminState) {
    case 0: return line + L" (Non-Admin)";
    case 1: return line + L" (Admin)";
    default:
        return line + L" (Admin status unknown, N-U-G-I ret: " + std::to_wstring(f.userInfoError) + L" )";
    }
}

void UserInfo(Lines& out, const LogHeaderFacts& f) {
    out.title(L"**USER INFO**");
    // A switched-off admin check outranks everything: no account, logged-on user or impersonation
    // line is written, only this line and the installation mode.
    if (f.bypassAdminCheck) {
        out.add(L"Running under account: Unknown (Admin & User Checks Disabled)");
    } else if (f.os.OsIsNt) {
        // isAdmin is tested first, so adminTreatedAsNonAdmin matters only for an account that is
        // not counted as admin.
        const wchar_t* state = f.isAdmin                  ? L" (Admin)"
                               : f.adminTreatedAsNonAdmin ? L" (Admin, but treating as Non-Admin)"
                                                          : L" (Non-Admin)";
        out.add(L"Running under account: " + base::TrimmedCopy(f.processAccountName) + state);
        out.add(LoggedOnUserLine(f));
        out.add(f.impersonateUser ? L"Impersonation Mode: Enabled" : L"Impersonation Mode: Disabled");
    } else {
        out.add(L"Running under account: N/A (Admin assumed)");
    }
    // This line is written in every case. An unlisted mode value gives an empty text, so the line
    // then ends after the colon.
    out.add(L"Installation Mode: " + InstallModeText(f.usedInstallMode));
    out.empty();
}

void HardwareInfo(Lines& out, const LogHeaderFacts& f) {
    out.title(L"**HARDWARE INFO**");
    out.add(L"Video resolution: " + std::to_wstring(f.screenWidth) + L"x" + std::to_wstring(f.screenHeight));
    out.add(L"Video bit depth: " +
            (f.bitDepth > 0 ? std::to_wstring(f.bitDepth) : std::wstring(L"Unknown")));
    // A count of zero or less means the processors could not be measured. One processor gets a
    // single speed line; several get the first one's speed and the combined figure as measured.
    if (f.processor.count <= 0) {
        out.add(L"CPU # of processors/cores: Unknown");
        out.add(L"CPU speed: Unknown");
    } else {
        out.add(L"CPU # of processors/cores: " + std::to_wstring(f.processor.count));
        if (f.processor.count == 1) {
            out.add(L"CPU speed: " + SpeedText(f.processor.firstMegahertz));
        } else {
            out.add(L"CPU speed (first processor/core): " + SpeedText(f.processor.firstMegahertz));
            out.add(L"CPU speed (all combined): " + SpeedText(f.processor.totalMegahertz));
        }
    }
    // The size texts are used as measured; an unreadable disk leaves them empty, and the line ends
    // after the colon.
    out.add(L"Disk space total (" + f.diskLetter + L"): " + f.diskTotal);
    out.add(L"Disk space free (" + f.diskLetter + L"): " + f.diskFree);
    out.add(L"Physical memory total: " + f.memoryTotal);
    out.add(L"Physical memory free: " + f.memoryFree);
    out.empty();
}

void PrerequisiteResults(Lines& out, const LogHeaderFacts& f) {
    // The block appears whenever the package has custom prerequisites, even when an earlier header
    // already reported every result; then only the title and one blank line are written.
    if (!f.hasCustomPrerequisites) return;
    out.add(L"**CUSTOM PREREQUISITE CHECK RESULTS**");
    for (const auto& result : f.prerequisiteResults) {
        // The blank line before each result separates it from the title or from the previous
        // result, so the title needs no blank line of its own.
        out.empty();
        for (const std::wstring& line : result) out.add(line);
    }
    out.empty();
}

std::wstring FileFactText(const FileFacts& file) {
    // Gives existence and size, such as "True/20480" or "False/0". A size of 0 also stands for an
    // unknown size.
    return std::wstring(file.exists ? L"True" : L"False") + L"/" + std::to_wstring(file.size);
}

}  // namespace

std::vector<std::wstring> LogHeaderLines(const LogHeaderFacts& f, LogHeaderMode mode) {
    const bool diagnostic = definition::IsDiagnosticRun(f.commandLine);
    Lines out;
    StartLines(out, f, diagnostic, mode);
    PreliminaryInfo(out, f);
    WindowsInfo(out, f);
    UserInfo(out, f);
    HardwareInfo(out, f);
    PrerequisiteResults(out, f);
    // An Abort header ends after the prerequisite results, with neither the BEGIN line nor the
    // diagnostic blocks.
    if (mode != LogHeaderMode::Normal) return out.take();
    if (!diagnostic) {
        out.title(L"**PROGRAM INSTALLATION**");
        out.add(f.beginAt + L" - BEGIN Program Installation");
        out.empty();
    } else {
        out.add(L"*DLL INFORMATION*");
        out.add(L"GIF89.DLL in System Folder: " + FileFactText(f.gif89InSystem));
        out.add(L"psapi.dll in System Folder: " + FileFactText(f.psapiInSystem));
        out.add(L"psapi.dll in Source Folder: " + FileFactText(f.psapiInSource));
        out.empty();
        out.add(L"END DIAGNOSTIC MODE LOG FILE");
    }
    return out.take();
}

}  // namespace engine
