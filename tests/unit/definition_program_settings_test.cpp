/*
 * Checks how ParseProgramSettings fills a ProgramSettings from a definition: the defaults, how
 * keys are found and values shaped, and what each of the two passes reads. It also covers values
 * taken from the Context: command line, OS version, random draw, setup folder, language and
 * warning callback. Most tests go through the Parse helper with a pass number and a context. Tests
 * that need control over the passes prepare the text, find its sections and call
 * ParseProgramSettings themselves on one shared ProgramSettings.
 */
#include <gtest/gtest.h>

#include "definition_test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using definition::ProgramSettings;
using definition_test::Context;
using definition_test::Definition;
using definition_test::Parse;

// Parsed with Parse's default pass and context, so these are the values a definition with only
// NAME:Tool leaves in place.
TEST(ProgramSettings, DefaultsOfADefinitionWithOnlyAName) {
    const auto s = Parse(Definition({L"NAME:Tool"}));
    EXPECT_EQ(s.ProgramName, L"Tool");
    EXPECT_EQ(s.UninstallSupport, 1);
    EXPECT_EQ(s.InstallType, definition::InstallKind::Application);
    EXPECT_TRUE(s.UpgradeRemoveOfb);
    EXPECT_EQ(s.UpgradeFolderMode, 1);
    EXPECT_TRUE(s.Patch5xFormatFlag);
    EXPECT_TRUE(s.ProgramFolderOverwrite);
    EXPECT_EQ(s.AdminByNonAdmin, 1);
    EXPECT_EQ(s.AdminByNonAdminBackup, 3);
    EXPECT_FALSE(s.ProvidedUrlMain.empty());
    EXPECT_EQ(s.GuiType, definition::GuiType::Wizard3);  // "AUTO" resolved on Windows 10
    EXPECT_TRUE(s.Wizard6Style);
    EXPECT_TRUE(s.DesktopCheckVisible && s.DesktopCheckValue && s.ProgramsCheckValue &&
                s.StartMenuCheckValue);
    EXPECT_EQ(s.HiResolutionScale, 1);
    EXPECT_EQ(s.DisplayVersion, 1);
    EXPECT_EQ(s.NoAnimation, 1);
    EXPECT_TRUE(s.ShowProgressBar && s.ShowTaskProgressBar);
    EXPECT_TRUE(s.OpenProgramChecked && s.OpenReadmeChecked && s.KeepLogFile &&
                s.ShowSuccessful && s.AccessOfficeFirstRun && s.AccessOfficeFirstRunOnUpg &&
                s.ForceShellUpdate && s.InstallIu && s.AclShowError);
    EXPECT_EQ(s.AllowInstallFileMoves, 30);
    EXPECT_EQ(s.ProcessCloseMode, 1);
    // The program id comes from the name, and the uninstaller name is "Uninstall-" plus that id
    // plus ".exe".
    EXPECT_EQ(s.ProgramId, L"Tool");
    EXPECT_EQ(s.UninstallerExeName, L"Uninstall-Tool.exe");
    EXPECT_EQ(s.RunMode, definition::RunMode::Wizard);
}

struct KeyCase {
    const char* what;
    std::wstring text;
    // Receives the parsed settings and runs its own expectations on them.
    std::function<void(const ProgramSettings&)> check;
};

// Traced examples from the table: UNINSTALLSUPPORT:1.5 after UNINSTALLSUPPORT:0 gives 2, so the
// later line wins and its number is rounded. HD:500m becomes "500M", while RAM: 2g keeps its blank
// as " 2G". ALWAYSREGISTER:0 followed by 7 leaves the flag on, because 7 changes nothing.
TEST(ProgramSettings, KeyRecognition) {
    const KeyCase cases[] = {
        {"keys match in any case, values keep theirs",
         Definition({L"  name:Mixed Case  "}),
         [](auto& s) { EXPECT_EQ(s.ProgramName, L"Mixed Case"); }},
        {"a start key elsewhere in the line is not recognised",
         Definition({L"NAME:Real", L"PRODUCTNAME:Other", L"NEWVERSION:9"}),
         [](auto& s) {
             EXPECT_EQ(s.ProgramName, L"Real");
             // NEWVERSION:9 contains VERSION: but not at the start of the line, so the suffix
             // stays empty.
             EXPECT_EQ(s.VersionSuffix, L"");
         }},
        {"VERSION: gets a blank in front, or nothing when blank",
         Definition({L"NAME:a", L"VERSION:2.0"}),
         [](auto& s) { EXPECT_EQ(s.VersionSuffix, L" 2.0"); }},
        {"VERSION: blank", Definition({L"NAME:a", L"VERSION:   "}),
         [](auto& s) { EXPECT_EQ(s.VersionSuffix, L""); }},
        {"blanks after the colon stay in the value",
         Definition({L"NAME:a", L"INITIALFOLDER: My App", L"PATCHINFO:  two"}),
         [](auto& s) {
             EXPECT_EQ(s.InitialFolder, L" My App");
             EXPECT_EQ(s.PatchInfo, L"  two");
         }},
        {"one leading and one trailing backslash go",
         Definition({L"NAME:a", L"INITIALFOLDER:\\\\Vendor\\App", L"INITIALBASEPATH:C:\\Apps\\\\"}),
         [](auto& s) {
             EXPECT_EQ(s.InitialFolder, L"\\Vendor\\App");
             EXPECT_EQ(s.InitialBasePath, L"C:\\Apps\\");
         }},
        {"a key anywhere in the line: INSTDIAG: inside UNINSTDIAG:",
         Definition({L"NAME:a"}, {L"<MISCELLANEOUS>", L"UNINSTDIAG:sysfile", L"</MISCELLANEOUS>"}),
         [](auto& s) {
             EXPECT_EQ(s.UninstDiag, L"sysfile");
             // The INSTDIAG: found inside UNINSTDIAG:sysfile also sets the install flag.
             EXPECT_TRUE(s.InstDiagSysFile);
         }},
        {"one line sets two keys; the flag reads its leading number",
         Definition({L"NAME:a"},
                    {L"<MISCELLANEOUS>", L"PROCESSCLOSEALL:1 PROCESSCLOSEMODE:2", L"</MISCELLANEOUS>"}),
         [](auto& s) {
             // Both keys on the one line are read, each from its own position.
             EXPECT_TRUE(s.ProcessCloseAll);
             EXPECT_EQ(s.ProcessCloseMode, 2);
         }},
        {"a later line overrides",
         Definition({L"NAME:a", L"UNINSTALLSUPPORT:0", L"UNINSTALLSUPPORT:1.5"}),
         [](auto& s) { EXPECT_EQ(s.UninstallSupport, 2); }},
        {"UPGRADEFOLDERMODE: outside 1..3 becomes 1",
         Definition({L"NAME:a", L"UPGRADEFOLDERMODE:5"}),
         [](auto& s) { EXPECT_EQ(s.UpgradeFolderMode, 1); }},
        {"UPGRADEFOLDERMODE: 3", Definition({L"NAME:a", L"UPGRADEFOLDERMODE:3"}),
         [](auto& s) { EXPECT_EQ(s.UpgradeFolderMode, 3); }},
        {"INSTALLAS64BIT: also sets the 64-bit registry",
         Definition({L"NAME:a", L"INSTALLAS64BIT:1"}),
         [](auto& s) { EXPECT_TRUE(s.ProcessRegistryAs64Bit); }},
        {"a later PROCESSREGISTRYAS64BIT: wins",
         Definition({L"NAME:a", L"INSTALLAS64BIT:1", L"PROCESSREGISTRYAS64BIT:0"}),
         [](auto& s) {
             EXPECT_TRUE(s.InstallAs64Bit);
             // INSTALLAS64BIT: sets both flags, and the later PROCESSREGISTRYAS64BIT:0 clears only
             // the registry one.
             EXPECT_FALSE(s.ProcessRegistryAs64Bit);
         }},
        {"prerequisite values",
         Definition({L"NAME:a"},
                    {L"<PREREQUISITES>", L"HD:500m", L"RAM: 2g", L"CPUALL:1.5G", L"CPUCOUNT:2",
                     L"VIDEORES: 1024 x 768", L"VIDEOBIT:32", L"NOINSTALLOS:XP,VISTA",
                     L"ALLOWNONADMIN:2", L"</PREREQUISITES>"}),
         [](auto& s) {
             EXPECT_EQ(s.HdRequired, L"500M");
             EXPECT_EQ(s.RamRequired, L" 2G");
             EXPECT_EQ(s.CpuRequired, L"1.5G");
             EXPECT_TRUE(s.CpuAll);
             EXPECT_EQ(s.CpuCount, 2);
             // " 1024 x 768" still gives width and height, so blanks around the x are allowed.
             EXPECT_EQ(s.VideoResWidth, 1024);
             EXPECT_EQ(s.VideoResHeight, 768);
             EXPECT_EQ(s.VideoBit, 32);
             EXPECT_EQ(s.NoInstallOs, L"XP,VISTA");
             EXPECT_EQ(s.AllowNonAdmin, 2);
         }},
        {"ALWAYSREGISTER: 0 on, 1 off, others leave it",
         Definition({L"NAME:a"}, {L"<MISCELLANEOUS>", L"ALWAYSREGISTER:0", L"ALWAYSREGISTER:7",
                                  L"</MISCELLANEOUS>"}),
         [](auto& s) { EXPECT_TRUE(s.AlwaysRegisterOff); }},
        {"OPENPROGRAM: trimmed, <UNCHECKED> unticks",
         Definition({L"NAME:a"}, {L"<MISCELLANEOUS>", L"OPENPROGRAM: <PROGRAMFOLDER>\\a.exe <unchecked>",
                                  L"OPENREADME: readme.txt ", L"</MISCELLANEOUS>"}),
         [](auto& s) {
             EXPECT_EQ(s.OpenProgram, L"<PROGRAMFOLDER>\\a.exe");
             // The <unchecked> marker is found in any case and removed, and the rest is trimmed;
             // OPENREADME without the marker stays checked.
             EXPECT_FALSE(s.OpenProgramChecked);
             EXPECT_EQ(s.OpenReadme, L"readme.txt");
             EXPECT_TRUE(s.OpenReadmeChecked);
         }},
        {"AUTOKEEPEXTRAFILES: whole text",
         Definition({L"NAME:a"}, {L"<MISCELLANEOUS>", L"AUTOKEEPEXTRAFILES: 3 ", L"</MISCELLANEOUS>"}),
         [](auto& s) { EXPECT_EQ(s.AutoKeepExtraFiles, 3); }},
        {"both shortcut check boxes leave only the Start menu one",
         Definition({L"NAME:a"}, {L"<GUI>", L"PROGRAMSCHECKVISIBLE:1", L"STARTMENUCHECKVISIBLE:1",
                                  L"</GUI>"}),
         [](auto& s) {
             // With both visible keys set, the Programs check box is turned off.
             EXPECT_FALSE(s.ProgramsCheckVisible);
             EXPECT_TRUE(s.StartMenuCheckVisible);
         }},
        {"SHOWANIMATION: 1 shows it, anything else hides it",
         Definition({L"NAME:a"}, {L"<GUI>", L"SHOWANIMATION:1", L"</GUI>"}),
         [](auto& s) { EXPECT_EQ(s.NoAnimation, 0); }},
        {"SHOWANIMATION: 2", Definition({L"NAME:a"}, {L"<GUI>", L"SHOWANIMATION:2", L"</GUI>"}),
         [](auto& s) { EXPECT_EQ(s.NoAnimation, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Uses Parse's default pass and context, as in the defaults test.
        c.check(Parse(c.text));
    }
}

// The value is matched in any case but not trimmed, so "TYPE: PATCH" and unknown values fall back
// to Application. APPWITHUPGRADE becomes UpgradeOnly when the command line is "/silent /uo".
TEST(ProgramSettings, TypeIsComparedExactly) {
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
        {L"TYPE:PATCH", L"", L"Patch"},
        {L"type:patch", L"", L"Patch"},
        {L"TYPE: PATCH", L"", L"Application"},  // the blank hides the patch
        {L"TYPE:APPLICATION", L"", L"Application"},
        {L"TYPE:APPWITHUPGRADE", L"", L"ApplicationWithUpgradeSupport"},
        {L"TYPE:APPWITHUPGRADE", L"/silent /uo", L"UpgradeOnly"},
        {L"TYPE:UPGRADEONLY", L"", L"UpgradeOnly"},
        {L"TYPE:SOMETHING", L"", L"Application"},
    };
    for (const auto& [line, commandLine, type] : cases) {
        const auto s = Parse(Definition({L"NAME:a", line}), 1, Context(commandLine));
        // InstallKindName turns the enum into the names listed in the table.
        EXPECT_EQ(definition::InstallKindName(s.InstallType), type) << line << commandLine;
    }
}

// With TYPE:PATCH and the 5x format flag at its default, the trimmed VERSION value replaces NAME
// and the suffix goes empty; "My App 2.0" yields the id MyApp20, dropping the blanks and the dot.
// With PATCH5XFORMATFLAG:0, NAME and the " 2.0" suffix stay.
TEST(ProgramSettings, PatchOfThe5xFormatTakesItsNameFromVersion) {
    auto s = Parse(Definition({L"NAME:Patch 3", L"VERSION: My App 2.0 ", L"TYPE:PATCH"}));
    EXPECT_EQ(s.ProgramName, L"My App 2.0");
    EXPECT_EQ(s.VersionSuffix, L"");
    EXPECT_EQ(s.UninstallerExeName, L"Uninstall-MyApp20.exe");

    s = Parse(Definition({L"NAME:Patch 3", L"VERSION:2.0", L"TYPE:PATCH", L"PATCH5XFORMATFLAG:0"}));
    EXPECT_EQ(s.ProgramName, L"Patch 3");
    EXPECT_EQ(s.VersionSuffix, L" 2.0");
}

// WIZARD maps to WIZARD1. WIZARD4 to WIZARD6 and CLASSIC all become WIZARD3 with one style flag,
// CLASSIC taking the WIZARD4 style. AUTO depends on the OS version: 6.0 gives the WIZARD6 style
// and 5.1 gives no style flag. A blank after the colon is tolerated.
TEST(ProgramSettings, GuiTypeMappingAndAutoResolution) {
    struct Case {
        const wchar_t* line;
        int major, minor;
        const wchar_t* type;
        bool style4, style5, style6;
    };
    const Case cases[] = {
        {L"GUITYPE:wizard", 10, 0, L"WIZARD1", false, false, false},
        {L"GUITYPE:WIZARD2", 10, 0, L"WIZARD2", false, false, false},
        {L"GUITYPE:WIZARD4", 10, 0, L"WIZARD3", true, false, false},
        {L"GUITYPE:WIZARD5", 10, 0, L"WIZARD3", false, true, false},
        {L"GUITYPE:WIZARD6", 6, 1, L"WIZARD3", false, false, true},
        {L"GUITYPE: WIZARD", 10, 0, L"WIZARD1", false, false, false},
        {L"GUITYPE:CLASSIC", 6, 1, L"WIZARD3", true, false, false},
        {L"GUITYPE:AUTO", 6, 0, L"WIZARD3", false, false, true},
        {L"GUITYPE:AUTO", 5, 1, L"WIZARD3", false, false, false},
    };
    for (const auto& c : cases) {
        auto context = Context();
        // AUTO is resolved against the OS version set in the context.
        context.osMajor = c.major;
        context.osMinor = c.minor;
        const auto s = Parse(Definition({L"NAME:a"}, {L"<GUI>", c.line, L"</GUI>"}), 1, context);
        EXPECT_EQ(definition::GuiTypeName(s.GuiType), c.type) << c.line;
        EXPECT_EQ(s.Wizard4Style, c.style4) << c.line;
        EXPECT_EQ(s.Wizard5Style, c.style5) << c.line;
        EXPECT_EQ(s.Wizard6Style, c.style6) << c.line;
    }
}

TEST(ProgramSettings, GuiTypeIsReadInPass1Only) {
    auto prepared = definition::PrepareDefinitionText(
        Definition({L"NAME:a"}, {L"<GUI>", L"GUITYPE:WIZARD4", L"</GUI>"}), Context());
    const auto sections = definition::FindSections(prepared.lines);
    ProgramSettings s;
    definition::ParseProgramSettings(1, prepared.lines, sections, Context(), s);
    // Pass 1 turns WIZARD4 into WIZARD3 plus the WIZARD4 style.
    EXPECT_EQ(s.GuiType, definition::GuiType::Wizard3);
    // The startup may change it between the passes; pass 2 leaves it.
    s.GuiType = definition::GuiType::Wizard2;
    definition::ParseProgramSettings(2, prepared.lines, sections, Context(), s);
    EXPECT_EQ(s.GuiType, definition::GuiType::Wizard2);
    // The style flag set by the pass-1 key survives pass 2 as well.
    EXPECT_TRUE(s.Wizard4Style);
}

// Values set before pass 1 are reset to the defaults. Running pass 2 twice still leaves one custom
// prerequisite and one file association, so each pass rebuilds these lists instead of adding to
// them.
TEST(ProgramSettings, EachPassStartsFromTheDefaults) {
    const auto text = Definition(
        {L"NAME:a", L"PATCHTHIS:Old"},
        {L"<PREREQUISITES>", L"CUSTOMPREREQUISITE: Runtime", L"/CUSTOMPREREQUISITE",
         L"</PREREQUISITES>", L"<MISCELLANEOUS>", L"AUDIOPLAY:1", L"FILETYPEASSOCIATE:abc <WITH>a.exe",
         L"</MISCELLANEOUS>"});
    auto prepared = definition::PrepareDefinitionText(text, Context());
    const auto sections = definition::FindSections(prepared.lines);
    ProgramSettings s;
    s.UpgradeTargets = {L"stale"};
    s.UpgradeTargetRun = {L""};
    s.UninstallSupport = 0;
    definition::ParseProgramSettings(1, prepared.lines, sections, Context(), s);
    definition::ParseProgramSettings(2, prepared.lines, sections, Context(), s);
    definition::ParseProgramSettings(2, prepared.lines, sections, Context(), s);
    // The stale target is gone and only the PATCHTHIS entry remains.
    EXPECT_EQ(s.UpgradeTargets, std::vector<std::wstring>{L"Old"});
    EXPECT_EQ(s.UninstallSupport, 1);
    EXPECT_EQ(s.CustomPrerequisites.size(), 1u);
    EXPECT_EQ(s.FileTypeAssociations.size(), 1u);
    EXPECT_TRUE(s.AudioPlay);  // a pass-1 key lives through pass 2
}

// PATCHTHIS: and UPGRADETHIS: fill one list. 100 plus 50 gives 150 lines, but only 149 are kept,
// so u50 is dropped and both lists stay the same length.
TEST(ProgramSettings, The150thUpgradeTargetIsIgnored) {
    std::vector<std::wstring> lines = {L"NAME:a"};
    for (int i = 1; i <= 100; ++i) lines.push_back(L"PATCHTHIS: p" + std::to_wstring(i));
    for (int i = 1; i <= 50; ++i) lines.push_back(L"UPGRADETHIS:u" + std::to_wstring(i));
    std::wstring text = L"<PROGRAMINFO>\r\n";
    for (const auto& l : lines) text += l + L"\r\n";
    text += L"</PROGRAMINFO>\r\n<INSTALL>\r\n</INSTALL>\r\n";
    const auto s = Parse(text);
    ASSERT_EQ(s.UpgradeTargets.size(), 149u);
    ASSERT_EQ(s.UpgradeTargetRun.size(), 149u);
    EXPECT_EQ(s.UpgradeTargets.front(), L"p1");
    EXPECT_EQ(s.UpgradeTargets.back(), L"u49");
}

// Each target is trimmed and split at <run> in any case. A single leading backslash of the run
// path is dropped, so \bin\old.exe gives bin\old.exe, while a UNC path keeps both of its leading
// backslashes. A target without <run> gets an empty run entry.
TEST(ProgramSettings, UpgradeTargetWithRunEntry) {
    const auto s = Parse(Definition({L"NAME:a", L"UPGRADETHIS: Old App 1.0 <run> \\bin\\old.exe ",
                                     L"UPGRADETHIS:Net<RUN>\\\\server\\x.exe", L"UPGRADETHIS:Plain "}));
    EXPECT_EQ(s.UpgradeTargets, (std::vector<std::wstring>{L"Old App 1.0", L"Net", L"Plain"}));
    EXPECT_EQ(s.UpgradeTargetRun,
              (std::vector<std::wstring>{L"bin\\old.exe", L"\\\\server\\x.exe", L""}));
}

// The table fits a rule of keeping the URL when the draw times n is below 1. With n=4, a draw of
// 0.2 gives 0.8 and keeps it, while 0.3 gives 1.2 and clears it. n=2.5 is cut to 2, and a draw of
// 0.5 then gives exactly 1, which clears. An n of 0, 1 or none keeps the URL, and the text before
// <RANDOM> keeps its blanks.
TEST(ProgramSettings, OpenUrlInstallWithRandom) {
    struct Case {
        const wchar_t* line;
        double draw;
        const wchar_t* url;
        int n;
    };
    const Case cases[] = {
        {L"OPENURLINSTALL:http://a.example/ <RANDOM>1", 0.99, L"http://a.example/ ", 1},
        {L"OPENURLINSTALL:http://a.example/<RANDOM>0", 0.99, L"http://a.example/", 0},
        {L"OPENURLINSTALL:http://a.example/<random>", 0.99, L"http://a.example/", 0},
        {L"OPENURLINSTALL:http://a.example/<RANDOM>4", 0.2, L"http://a.example/", 4},
        {L"OPENURLINSTALL:http://a.example/<RANDOM>4", 0.3, L"", 4},
        {L"OPENURLINSTALL:http://a.example/<RANDOM>2.5", 0.5, L"", 2},
        {L"OPENURLINSTALL: http://a.example/", 0.99, L" http://a.example/", 0},
    };
    for (const auto& c : cases) {
        auto context = Context();
        // A fixed draw replaces the random source, so each case has one known outcome.
        context.randomUnit = [draw = c.draw] { return draw; };
        const auto s = Parse(Definition({L"NAME:a"}, {L"<MISCELLANEOUS>", c.line, L"</MISCELLANEOUS>"}),
                             2, context);
        EXPECT_EQ(s.OpenUrlInstall, c.url) << c.line << " draw " << c.draw;
        EXPECT_EQ(s.OpenUrlInstallRandom, c.n) << c.line;
    }
}

// Switches match in any case, /SILENT wins over /PASSIVE, and /VERYSILENT and /QUIET also mean
// silent. Other switches leave the wizard mode. Parse must reach the same mode as the free
// function.
TEST(ProgramSettings, RunModeFromTheSwitches) {
    using definition::RunMode;
    const std::pair<const wchar_t*, RunMode> cases[] = {
        {L"", RunMode::Wizard},          {L"/passive", RunMode::Passive}, {L"/PASSIVE /SILENT", RunMode::Silent},
        {L"/VerySilent", RunMode::Silent}, {L"/QUIET", RunMode::Silent},  {L"/D=C:\\x /NORESTART", RunMode::Wizard},
    };
    for (const auto& [commandLine, mode] : cases) {
        EXPECT_EQ(definition::RunModeFromCommandLine(commandLine), mode) << commandLine;
        EXPECT_EQ(Parse(Definition({L"NAME:a"}), 1, Context(commandLine)).RunMode, mode);
    }
}

TEST(ProgramSettings, ContextValuesFromTheSession) {
    auto context = Context();
    context.setupFolder = L"C:\\Setup";
    context.langForce = L"German";
    const auto s = Parse(Definition({L"NAME:a"}, {L"<GUI>", L"WIZARDLEFTIMAGE:\\pics\\left.bmp",
                                                  L"WIZARDSMALLIMAGE:small.bmp",
                                                  L"USELANGUAGE:French", L"</GUI>"}),
                         2, context);
    // The image path gets the setup folder in front, with one leading backslash dropped, and is
    // upper-cased while the folder keeps its case.
    EXPECT_EQ(s.WizardLeftImage, L"C:\\Setup\\PICS\\LEFT.BMP");
    EXPECT_EQ(s.WizardSmallImage, L"C:\\Setup\\SMALL.BMP");
    // langForce from the session overrides USELANGUAGE: in the definition.
    EXPECT_EQ(s.UseLanguage, L"German");

    // When animation is unavailable, SHOWANIMATION:1 still leaves NoAnimation at 1.
    context.animationUnavailable = true;
    EXPECT_EQ(Parse(Definition({L"NAME:a"}, {L"<GUI>", L"SHOWANIMATION:1", L"</GUI>"}), 2, context)
                  .NoAnimation,
              1);
}

// Without an upgrade folder, lines in <MISCELLANEOUS> that mention <upgradefolder> in any case are
// blanked in prepared.lines. OPENREADME: therefore ends up empty, while ARPICON: on another line
// is kept.
TEST(ProgramSettings, UpgradeFolderLinesAreBlankedWithoutAnUpgradeFolder) {
    auto context = Context();
    context.noUpgradeFolder = true;
    auto prepared = definition::PrepareDefinitionText(
        Definition({L"NAME:a", L"INITIALFOLDER:<UpgradeFolder>"},
                   {L"<MISCELLANEOUS>", L"OPENREADME:<upgradefolder>\\readme.txt",
                    L"ARPICON:app.ico", L"</MISCELLANEOUS>"}),
        context);
    const auto sections = definition::FindSections(prepared.lines);
    ProgramSettings s;
    definition::ParseProgramSettings(2, prepared.lines, sections, context, s);
    EXPECT_EQ(s.OpenReadme, L"");
    EXPECT_EQ(s.ArpIcon, L"app.ico");
    EXPECT_EQ(s.InitialFolder, L"<UpgradeFolder>");  // <PROGRAMINFO> is not blanked
    const int misc = sections[definition::Section::Miscellaneous].start;
    // The section start is the <MISCELLANEOUS> tag line, so start + 1 is the OPENREADME line, now
    // empty.
    EXPECT_EQ(definition::LineAt(prepared.lines, misc + 1), L"");
}

// A message key followed by a /END line takes the following lines too, each trimmed and joined by
// CRLF. Without a /END line the one-line value keeps its leading blank, as " Done" shows.
TEST(ProgramSettings, MessageBlocksReplaceTheOneLineValue) {
    const auto s = Parse(Definition(
        {L"NAME:a"},
        {L"<GUI>", L"MSGONSTARTUP:Welcome", L"   Second line  ", L"Third", L"/ENDMSGONSTARTUP",
         L"MSGONSUCCESSEND: Done", L"MSGONFOLDERCHANGE:Only line", L"/ENDMSGONFOLDERCHANGE",
         L"</GUI>"}));
    EXPECT_EQ(s.MsgOnStartup, L"Welcome\r\nSecond line\r\nThird");
    EXPECT_EQ(s.MsgOnSuccessEnd, L" Done");
    EXPECT_EQ(s.MsgOnFolderChange, L"Only line");
}

TEST(ProgramSettings, ProgramIdAndUninstaller) {
    // The example keeps only the letters and digits of the name.
    EXPECT_EQ(definition::MakeProgramId(L"My App (v2.0) & Co.: \"Best\" <x>{}[]!#$%^*;,?/\\'+~`@"),
              L"MyAppv20CoBestx");

    std::vector<std::wstring> warnings;
    auto context = Context();
    context.showWarning = [&](std::wstring_view m) { warnings.emplace_back(m); };
    // Uninstall support off in pass 2 leaves no uninstaller name and shows one warning in English.
    auto s = Parse(Definition({L"NAME:a", L"UNINSTALLSUPPORT:0"}), 2, context);
    EXPECT_EQ(s.UninstallerExeName, L"");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              L"WARNING: No uninstall program was detected in this setup package. You will be "
              L"unable to uninstall this program if you choose to install it.");

    // In another language the warning text comes from languageString35 instead.
    context.languageIsEnglish = false;
    context.languageString35 = L"WARNUNG";
    Parse(Definition({L"NAME:a", L"UNINSTALLSUPPORT:2"}), 2, context);
    Parse(Definition({L"NAME:a", L"VERSION:b", L"UNINSTALLSUPPORT:0", L"TYPE:PATCH"}), 2, context);
    Parse(Definition({L"NAME:a", L"UNINSTALLSUPPORT:0"}), 1, context);  // pass 1 says nothing
    // Of the three parses above, exactly one adds a warning, and it is the language string.
    EXPECT_EQ(warnings, (std::vector<std::wstring>{warnings[0], L"WARNUNG"}));
}

}  // namespace
