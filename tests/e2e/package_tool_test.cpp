// The package tool as a package author uses it: a definition scrambled or
// embedded into a copy of Setup.exe, and what Setup.exe then reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/resources.h"
#include "definition/stored_definition.h"
#include "fixture/package.h"
#include "fixture/package_tool.h"

namespace {

using e2e::Package;

// A definition with a name, a version and one install line; the payload \app.exe is the file the
// package already holds.
const std::string kDefinition =
    "<PROGRAMINFO>\r\nNAME:Tool Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
    "<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n";
// Lacks the <INSTALL> section. The tests below expect Setup.exe to stop on it with exit code 2.
const std::string kNoInstallSection = "<PROGRAMINFO>\r\nNAME:Tool Probe\r\n</PROGRAMINFO>\r\n";

// Runs the shipped package-tool.exe with the package folder as its working directory, so relative
// names in the arguments resolve there. A timeout is recorded as a failure, but its exit code is
// still returned.
DWORD Tool(const Package& pkg, const std::wstring& arguments) {
    auto r = pkg.runProgram(e2e::ShippedDir() + L"\\package-tool.exe", arguments, pkg.folder());
    EXPECT_FALSE(r.timedOut);
    return r.exitCode;
}

// Carries the output vector through the LONG_PTR parameter of EnumResourceLanguagesW.
struct ResourceScan {
    std::vector<std::string>* found;
};

// Called once per language. The bytes are copied out because the locked pointer is only valid
// while RcData keeps the module loaded.
BOOL CALLBACK CollectResource(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
    auto* scan = reinterpret_cast<ResourceScan*>(param);
    HRSRC info = ::FindResourceExW(module, type, name, language);
    const char* data = static_cast<const char*>(::LockResource(::LoadResource(module, info)));
    scan->found->emplace_back(data, ::SizeofResource(module, info));
    return TRUE;
}

// RCDATA id of a program in every language it carries, as bytes.
std::vector<std::string> RcData(const std::wstring& program, int id) {
    std::vector<std::string> found;
    // Loaded as a data file, so none of its code runs. A missing or unloadable file gives an empty
    // vector.
    HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return found;
    // Type 10 is RT_RCDATA.
    ResourceScan scan{&found};
    ::EnumResourceLanguagesW(module, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(id), CollectResource,
                             reinterpret_cast<LONG_PTR>(&scan));
    ::FreeLibrary(module);
    return found;
}

TEST(PackageTool, EmbeddedDefinitionNeedsNoLooseFile) {
    Package pkg(L"tool-embed");
    pkg.writeFile(L"source\\definition.txt", kDefinition);
    // The bare Setup.exe exits with 1. Its silent error report is deleted next, so the check at
    // the end of the test sees only the packaged run's report.
    EXPECT_EQ(pkg.run(L"/SILENT").exitCode, 1u) << "the bare Setup.exe carries no definition";
    ::DeleteFileW((pkg.tempFolder() + L"\\kvxreturnerror.dat").c_str());

    ASSERT_EQ(Tool(pkg, L"embed --setup Setup.exe --out Packaged.exe --definition source\\definition.txt"), 0u);
    // Exactly one language entry, holding the scrambled bytes rather than the plain definition.
    EXPECT_EQ(RcData(pkg.path(L"Packaged.exe"), 17),
              std::vector<std::string>{definition::EncByteArrayBinary(kDefinition)})
        << "stored scrambled";
    auto r = pkg.runProgram(pkg.path(L"Packaged.exe"), L"/SILENT /D=\"" + pkg.path(L"installed") + L"\"",
                            pkg.folder());
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(r.dialogTexts.empty());
    EXPECT_FALSE(pkg.silentErrorReport().has_value());
}

TEST(PackageTool, TheEmbeddedDefinitionIsTheOneRead) {
    Package pkg(L"tool-embed-fault");
    pkg.writeFile(L"broken.txt", kNoInstallSection);
    // Embedding in place: the output is the input.  The check refuses the
    // broken definition; --force embeds it all the same.
    EXPECT_EQ(Tool(pkg, L"embed --setup Setup.exe --out Setup.exe --definition broken.txt"), 1u);
    // Because the output is the input, the pkg.run that follows launches the overwritten
    // Setup.exe. Its exit code 2 and message can only come from the embedded broken definition.
    ASSERT_EQ(Tool(pkg, L"embed --setup Setup.exe --out Setup.exe --definition broken.txt --force"), 0u);
    auto r = pkg.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 2u);
    auto report = pkg.silentErrorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_NE((*report)[0].find(L"missing the <PROGRAMINFO> and/or <INSTALL>"), std::wstring::npos);
}

// "check" on the mistakes authors make: each printed with its line, and the
// exit code tells a build script whether Setup.exe would stop.
TEST(PackageTool, CheckNamesEachMistakeWithItsLine) {
    // One author mistake per entry. Warnings still give exit code 0, while errors give 1. Each
    // string in lines must appear somewhere in the tool's output.
    struct Case {
        const char* what;
        std::string definition;
        DWORD exitCode;
        std::vector<std::string> lines;
    } const cases[] = {
        {"sound", kDefinition, 0, {"no fault that stops Setup.exe"}},
        {"misspelt key",
         "<PROGRAMINFO>\r\nNAME:Tool Probe\r\nVERSON:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n</INSTALL>\r\n", 0,
         {"line 3: warning: unknown key VERSON: in <PROGRAMINFO>: Setup.exe ignores it"}},
        {"missing payload",
         "<PROGRAMINFO>\r\nNAME:Tool Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\nothere.exe<TO><PROGRAMFOLDER>\\a.exe\r\n"
         "</INSTALL>\r\n",
         1, {"line 5: error: payload file not found: ", "nothere.exe"}},
        {"missing </INSTALL>",
         "<PROGRAMINFO>\r\nNAME:Tool Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n",
         1, {"line 4: error: <INSTALL> is not closed: </INSTALL> is missing"}},
        {"misspelt GUITYPE",
         "<PROGRAMINFO>\r\nNAME:Tool Probe\r\n</PROGRAMINFO>\r\n<GUI>\r\nGUITYPE:WIZZARD\r\n</GUI>\r\n<INSTALL>\r\n"
         "</INSTALL>\r\n",
         1, {"line 5: error: KVXset.dat error: GUITYPE:WIZZARD is not a known GUI type."}},
        {"relative target",
         "<PROGRAMINFO>\r\nNAME:Tool Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO>README.txt\r\n</INSTALL>\r\n",
         1, {"line 5: error: KVXset.dat error: The install target README.txt is not a full path"}},
        {"misspelt placeholder",
         "<PROGRAMINFO>\r\nNAME:Tool Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDR>\\app.exe\r\n"
         "</INSTALL>\r\n",
         1, {"line 5: error: KVXset.dat error: <PROGRAMFOLDR> in the install target"}},
        {"misspelt shortcut location",
         "<PROGRAMINFO>\r\nNAME:Tool Probe\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n"
         "</INSTALL>\r\n<LINKS>\r\n<PROGRAMFOLDER>\\app.exe<LOCATION>DESKTOPAL<NAME>Tool Probe\r\n</LINKS>\r\n",
         1, {"line 8: error: KVXset.dat error: The shortcut location DESKTOPAL is neither a location word"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Package pkg(L"tool-check");
        // Gives the install line's \app.exe a payload to find. The "missing payload" case names
        // nothere.exe, which is never written.
        pkg.writeFile(L"app.exe", "MZ");
        pkg.writeFile(L"KVXset.dat", c.definition);
        // Checks the folder, which holds the loose KVXset.dat.
        const e2e::ToolReport folder = e2e::RunPackageTool(pkg, L"check \"" + pkg.folder() + L"\"");
        EXPECT_EQ(folder.exitCode, c.exitCode) << folder.output;
        for (const std::string& line : c.lines) EXPECT_NE(folder.output.find(line), std::string::npos) << folder.output;
        // The same definition carried by Setup.exe, as it ships.
        ::DeleteFileW(pkg.path(L"bp-kvxsetflag.dat").c_str());
        // --force is needed because check refuses the error cases, and each case must still be
        // embedded to be checked a second time.
        ASSERT_EQ(Tool(pkg, L"embed --setup Setup.exe --out Packaged.exe --definition KVXset.dat --force"), 0u);
        ::DeleteFileW(pkg.path(L"KVXset.dat").c_str());
        // With the loose file deleted, this check can only read the definition embedded in
        // Packaged.exe.
        const e2e::ToolReport program = e2e::RunPackageTool(pkg, L"check \"" + pkg.path(L"Packaged.exe") + L"\"");
        EXPECT_EQ(program.exitCode, c.exitCode) << program.output;
        for (const std::string& line : c.lines)
            EXPECT_NE(program.output.find(line), std::string::npos) << program.output;
    }
}

TEST(PackageTool, ScrambledDefinitionBesideTheProgramIsRead) {
    Package pkg(L"tool-loose");
    // A name of its own: the embedded-definition test installs "Tool Probe"
    // too, and in the same prefix the second would find the first installed.
    pkg.writeFile(L"plain.txt", "<PROGRAMINFO>\r\nNAME:Loose Tool Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                                "<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
    pkg.writeFile(L"bp-kvxsetflag.dat", "");
    ASSERT_EQ(Tool(pkg, L"scramble plain.txt KVXset.dat"), 0u);
    const std::string stored = e2e::ReadFileBytes(pkg.path(L"KVXset.dat"));
    // The first 24 bytes must be a 12-character UTF-16LE header. The explicit length keeps the
    // embedded nulls in the std::string.
    EXPECT_EQ(stored.substr(0, 24), std::string("K\0V\0X\0S\0E\0T\0S\0T\0O\0R\0E\0" "1\0", 24));
    // The plain keyword must be absent, so the stored form is not readable text.
    EXPECT_EQ(stored.find("PROGRAMINFO"), std::string::npos) << "not readable as text";
    auto r = pkg.run(L"/SILENT");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_FALSE(pkg.silentErrorReport().has_value());

    pkg.writeFile(L"plain.txt", kNoInstallSection);
    // Overwrites the earlier KVXset.dat. The exit code 2 that follows shows Setup.exe read the
    // newly scrambled file.
    ASSERT_EQ(Tool(pkg, L"scramble plain.txt KVXset.dat"), 0u);
    EXPECT_EQ(pkg.run(L"/SILENT").exitCode, 2u) << "the scrambled content was read";
}

TEST(PackageTool, ScramblingIsUndoneAndNeverDoubled) {
    Package pkg(L"tool-roundtrip");
    // A name of its own: the embedded-definition test installs "Tool Probe"
    // too, and the second of two in one lane would find it installed.
    const std::string definition = "<PROGRAMINFO>\r\nNAME:Round Trip Tool Probe\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n"
                                   "<INSTALL>\r\n\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n";
    pkg.writeFile(L"plain.txt", definition);
    ASSERT_EQ(Tool(pkg, L"scramble plain.txt stored.dat"), 0u);
    // Scrambling already scrambled input must give byte-identical output, not a second layer.
    ASSERT_EQ(Tool(pkg, L"scramble stored.dat stored-again.dat"), 0u);
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"stored-again.dat")), e2e::ReadFileBytes(pkg.path(L"stored.dat")));
    // Unscrambling must give back the exact original bytes, CRLFs included.
    ASSERT_EQ(Tool(pkg, L"unscramble stored.dat back.txt"), 0u);
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"back.txt")), definition);
    // A plain file is already what Setup.exe reads: unscrambling keeps it.
    ASSERT_EQ(Tool(pkg, L"unscramble plain.txt plain-again.txt"), 0u);
    EXPECT_EQ(e2e::ReadFileBytes(pkg.path(L"plain-again.txt")), definition);

    // An already stored definition is embedded as it is.
    ASSERT_EQ(Tool(pkg, L"embed --setup Setup.exe --out Packaged.exe --definition stored.dat"), 0u);
    EXPECT_EQ(pkg.runProgram(pkg.path(L"Packaged.exe"), L"/SILENT", pkg.folder()).exitCode, 0u);
}

TEST(PackageTool, LanguageFileAndUninstallerReplaceWhatSetupCarries) {
    Package pkg(L"tool-parts");
    // RCDATA 20 holds the language file; the shipped Setup.exe must carry exactly one.
    ASSERT_EQ(RcData(pkg.path(L"Setup.exe"), 20).size(), 1u) << "Setup.exe is built with a language file";
    // A UTF-16LE byte order mark followed by three characters, 8 bytes in all. The explicit length
    // keeps the nulls.
    const std::string language("\xFF\xFE<\0L\0>\0", 8);
    pkg.writeFile(L"language.txt", language);
    pkg.writeFile(L"uninstall.exe", "MZ uninstaller");
    ASSERT_EQ(Tool(pkg, L"embed --setup Setup.exe --out Packaged.exe --language language.txt "
                        L"--uninstaller uninstall.exe"),
              0u);
    // The embedded resources must be exactly the given bytes, in a single language.
    EXPECT_EQ(RcData(pkg.path(L"Packaged.exe"), 20), std::vector<std::string>{language});
    EXPECT_EQ(RcData(pkg.path(L"Packaged.exe"), 5), std::vector<std::string>{"MZ uninstaller"});
    // No --definition was given, so Packaged.exe carries no RCDATA 17.
    EXPECT_TRUE(RcData(pkg.path(L"Packaged.exe"), 17).empty());
    const auto carried = RcData(pkg.path(L"Setup.exe"), 5);
    ASSERT_EQ(carried.size(), 1u) << "Setup.exe is built with the uninstaller";
    // Setup.exe carries it packed; what the tool writes in its place is taken as it stands.
    EXPECT_EQ(base::UnpackResource(carried[0]), e2e::ReadFileBytes(e2e::ShippedDir() + L"\\KVXUninstall.exe"))
        << "the input is left as it was";
}

TEST(PackageTool, RefusesWhatItCannotDo) {
    Package pkg(L"tool-errors");
    // Malformed command lines (no command, too few names, no --setup, an unknown option) exit with
    // 2. A missing input file exits with 1.
    EXPECT_EQ(Tool(pkg, L""), 2u);
    EXPECT_EQ(Tool(pkg, L"scramble only-one-name"), 2u);
    EXPECT_EQ(Tool(pkg, L"embed --out Packaged.exe"), 2u);
    EXPECT_EQ(Tool(pkg, L"embed --setup Setup.exe --out Packaged.exe --colour red"), 2u);
    EXPECT_EQ(Tool(pkg, L"scramble missing.txt out.dat"), 1u);
    EXPECT_EQ(Tool(pkg, L"embed --setup Setup.exe --out Packaged.exe --definition missing.txt"), 1u);
    // The failed embed just above must not leave a partial Packaged.exe behind.
    EXPECT_FALSE(e2e::PathExists(pkg.path(L"Packaged.exe"))) << "nothing half-made";
}

}  // namespace
