// "package-tool manifest" on the sample's one-file package, read as the
// deployment systems read it: the Windows Package Manager's three files
// against the rules of the published 1.10.0 schemas and their digest
// against the file; their Add/Remove Programs entry against the one
// Setup.exe writes when it installs the package; Intune's detection rule
// against the registry before, during and after the installation, and its
// command lines run as Intune runs them.
#include <windows.h>
#include <wincrypt.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cwctype>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "fixture/detection_rule.h"
#include "fixture/installed_programs.h"
#include "fixture/package.h"
#include "fixture/package_tool.h"
#include "fixture/text_documents.h"
#include "fixture/winget_schema.h"
#include "yaml_text.h"

namespace {

using e2e::DocumentNode;
using e2e::Package;

// The identifier and address passed to every manifest run. The three WinGet files are named after
// kId.
constexpr wchar_t kId[] = L"Sample.HelloSample";
constexpr wchar_t kUrl[] = L"https://example.org/hello/HelloSample-1.0-Setup.exe";

// Builds the tool's command line with every option a manifest needs, appending extra last (for
// example the --intune option that adds Intune's file). Paths are quoted; the identifier and the
// address are not.
std::wstring ManifestArguments(const std::wstring& bundle, const std::wstring& out, const std::wstring& extra) {
    return L"manifest --bundle \"" + bundle + L"\" --id " + kId + L" --url " + kUrl + L" --out \"" + out +
           L"\" --license \"Free for any use\" --description \"Says hello.\" " + extra;
}

// Reads a UTF-8 file and parses it as JSON or YAML. A missing file or a parse error is recorded as
// a test failure and yields an empty DocumentNode, so later lookups on it find nothing rather than
// crash.
DocumentNode ReadDocument(const std::wstring& path, bool json) {
    const auto text = e2e::ReadUtf8File(path);
    EXPECT_TRUE(text.has_value()) << "no UTF-8 text in " << testing::PrintToString(path);
    std::wstring error;
    const auto node = text ? (json ? e2e::ParseJson(*text, error) : e2e::ParseYaml(*text, error)) : std::nullopt;
    EXPECT_TRUE(node.has_value()) << testing::PrintToString(path) << ": " << testing::PrintToString(error);
    return node.value_or(DocumentNode{});
}

// The four documents one manifest run writes: WinGet's version, installer and default-locale
// files, and Intune's JSON.
struct Manifest {
    DocumentNode version, installer, locale, intune;
};

// The sample made one file and described, with Intune's part too.
Manifest DescribeSample(const Package& pkg, std::wstring& bundle) {
    // The bundle's path goes back through the out parameter so that the tests can hash it and run
    // it.
    bundle = e2e::BuildSampleBundle(pkg);
    const std::wstring intune = L"--intune \"" + pkg.path(L"intune") + L"\"";
    // A failed run is reported, but the documents are still read, so their own expectations fail
    // as well.
    const e2e::ToolReport report = e2e::RunPackageTool(pkg, ManifestArguments(bundle, pkg.path(L"winget"), intune));
    EXPECT_EQ(report.exitCode, 0u) << report.output;
    // The WinGet files are <id>.yaml, <id>.installer.yaml and <id>.locale.en-US.yaml under winget;
    // Intune's file is <id>.intune.json under intune.
    const std::wstring base = pkg.path(L"winget\\") + kId;
    return {ReadDocument(base + L".yaml", false), ReadDocument(base + L".installer.yaml", false),
            ReadDocument(base + L".locale.en-US.yaml", false),
            ReadDocument(pkg.path(L"intune\\") + kId + L".intune.json", true)};
}

// SHA-256 from Windows' own provider, apart from the program's (CALG_SHA_256,
// which the XP-level headers leave out).
constexpr ALG_ID kSha256 = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;

// Returns upper-case hex, two digits per byte and 64 characters in all. A byte 0x3A, for example,
// becomes "3A" from its high nibble (3) and its low nibble (A). If any CryptoAPI call fails the
// result is empty, which cannot equal a manifest's digest. CRYPT_VERIFYCONTEXT needs no key
// container.
std::wstring WindowsSha256(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::wstring hex;
    if (::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        ::CryptCreateHash(provider, kSha256, 0, 0, &hash) &&
        ::CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0)) {
        BYTE digest[32];
        DWORD size = sizeof digest;
        if (::CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0))
            for (DWORD i = 0; i < size; ++i) {
                const wchar_t* digits = L"0123456789ABCDEF";
                hex += digits[digest[i] >> 4];
                hex += digits[digest[i] & 0xF];
            }
    }
    // Only what was actually obtained is released, and in the reverse order of acquisition.
    if (hash) ::CryptDestroyHash(hash);
    if (provider) ::CryptReleaseContext(provider, 0);
    return hex;
}

// Normalises letter case so that a lower-case digest in the manifest still compares equal to
// WindowsSha256's upper-case one.
std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(::towupper(c));
    return text;
}

// Every text the manifests carry reads back as that text: a YAML reader
// must never take a version for a number, a name for a truth value, or
// stop at a colon, a quote or a line break.
TEST(ManifestYaml, ScalarsReadBackAsTheTextTheyAre) {
    // Texts that a plain YAML scalar could misread: numbers, booleans, null, comment and flow
    // markers, anchor, alias and tag signs, block and reserved indicators. Empty, padded,
    // multi-line, tabbed and non-ASCII text are included too.
    const std::wstring texts[] = {L"Hello Sample", L"1.0", L"10", L"-5", L".5", L"1e3", L"0x1F", L"yes", L"No", L"on",
                                  L"OFF", L"null", L"~", L"", L" leading", L"trailing ", L"a: b", L"a #b", L"#b",
                                  L"https://example.org/a?b=c", L"O'Brien", L"\"quoted\"", L"/D=\"<INSTALLPATH>\"",
                                  L"- item", L"[list]", L"{map}", L"&anchor", L"*alias", L"!tag", L"|", L">", L"%x",
                                  L"@x", L"`x", L"two\nlines", L"tab\there", L"Caf\u00e9", L"\u65e5\u672c"};
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        std::wstring error;
        // Each text goes through the manifest writer's Scalar and is read back by the test's own
        // parser, inside a one-key document.
        const auto node = e2e::ParseYaml(L"Key: " + package_tool::yaml::Scalar(text) + L"\n", error);
        ASSERT_TRUE(node.has_value()) << testing::PrintToString(error);
        const DocumentNode* value = node->find(L"Key");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text, text);
        // An unquoted result is accepted only if it would type as text anyway; any other text had
        // to be quoted by Scalar.
        EXPECT_TRUE(value->quoted || e2e::TypeOfPlain(value->text) == e2e::PlainType::Text);
    }
}

TEST(Manifest, WingetFilesKeepToThePublishedSchemasAndCarryTheBundlesDigest) {
    Package pkg(L"manifest-schema");
    std::wstring bundle;
    const Manifest m = DescribeSample(pkg, bundle);
    // Each tuple pairs a trace name, the parsed document and the schema it is checked against. An
    // empty fault list means the document keeps to that schema.
    for (const auto& [name, node, file] : {std::tuple{L"version", &m.version, e2e::WingetFile::Version},
                                           std::tuple{L"installer", &m.installer, e2e::WingetFile::Installer},
                                           std::tuple{L"locale", &m.locale, e2e::WingetFile::DefaultLocale}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_EQ(e2e::WingetSchemaFaults(*node, file), std::vector<std::wstring>{});
        // The three files describe one package version.
        EXPECT_EQ(node->textOf(L"PackageIdentifier"), kId);
        EXPECT_EQ(node->textOf(L"PackageVersion"), L"1.0");
        EXPECT_EQ(node->textOf(L"ManifestVersion"), L"1.10.0");
    }
    // The version file's DefaultLocale must name the locale of the locale file that was written.
    EXPECT_EQ(m.version.textOf(L"DefaultLocale"), m.locale.textOf(L"PackageLocale"));
    EXPECT_EQ(m.locale.textOf(L"Publisher"), L"Sample Publisher");
    EXPECT_EQ(m.locale.textOf(L"PackageName"), L"Hello Sample");

    const DocumentNode* installers = m.installer.find(L"Installers");
    ASSERT_TRUE(installers && installers->items.size() == 1);
    const DocumentNode& installer = installers->items[0];
    // The manifest's digest must be of the bundle's exact bytes, compared regardless of letter
    // case.
    EXPECT_EQ(Upper(installer.textOf(L"InstallerSha256")), WindowsSha256(e2e::ReadFileBytes(bundle)));
    EXPECT_EQ(installer.textOf(L"InstallerUrl"), kUrl);
    EXPECT_EQ(installer.textOf(L"Architecture"), L"x86") << "the sample installs a 32-bit program";
    EXPECT_EQ(m.installer.textOf(L"InstallerType"), L"exe");
    EXPECT_EQ(m.installer.textOf(L"Scope"), L"machine") << "the sample is for administrators";
    EXPECT_EQ(m.installer.textOf(L"UpgradeBehavior"), L"uninstallPrevious")
        << "TYPE:APPLICATION refuses another version";
    // How winget passes its silent, progress and install-folder switches. <INSTALLPATH> stays
    // literal for winget to fill in.
    const DocumentNode* switches = m.installer.find(L"InstallerSwitches");
    ASSERT_NE(switches, nullptr);
    EXPECT_EQ(switches->textOf(L"Silent"), L"/SILENT");
    EXPECT_EQ(switches->textOf(L"SilentWithProgress"), L"/PASSIVE");
    EXPECT_EQ(switches->textOf(L"InstallLocation"), L"/D=\"<INSTALLPATH>\"");
    const DocumentNode* extensions = m.installer.find(L"FileExtensions");
    ASSERT_TRUE(extensions && extensions->items.size() == 1) << "the sample's one association";
    EXPECT_EQ(extensions->items[0].text, L"hlo");

    // The codes a deployment system must tell apart, with winget's words.
    std::map<std::wstring, std::wstring> responses;
    // Maps each listed return code to its response. With no ExpectedReturnCodes at all the map
    // stays empty, and every check below fails.
    if (const DocumentNode* codes = m.installer.find(L"ExpectedReturnCodes"))
        for (const DocumentNode& code : codes->items)
            responses[code.textOf(L"InstallerReturnCode")] = code.textOf(L"ReturnResponse");
    const std::map<std::wstring, std::wstring> expected = {
        {L"7", L"packageInUse"},       {L"12", L"alreadyInstalled"},   {L"14", L"diskFull"},
        {L"22", L"cancelledByUser"},   {L"29", L"systemNotSupported"}, {L"31", L"systemNotSupported"},
        {L"34", L"systemNotSupported"}, {L"36", L"downgrade"},         {L"3010", L"rebootRequiredToFinish"}};
    // operator[] yields an empty text for any code the manifest omits, so a missing code fails
    // just like a wrong one. Codes beyond these are not checked.
    for (const auto& [code, response] : expected)
        EXPECT_EQ(responses[code], response) << "exit code " << testing::PrintToString(code);
}

// Reads a value of ...\Uninstall\<key> in the registry view the rule names.
std::optional<std::wstring> EntryValue(const std::wstring& key, const wchar_t* value) {
    return e2e::ReadRegString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + key,
                              value, false);
}

// Evaluates the single registry rule in Intune's JSON against the live registry. With no rule it
// records a failure and returns false; an evaluation error also ends in false, through value_or.
bool Detected(const DocumentNode& intune) {
    const DocumentNode* rules = intune.find(L"rules");
    EXPECT_TRUE(rules && rules->items.size() == 1) << "one detection rule";
    if (!rules || rules->items.empty()) return false;
    std::wstring error;
    const std::optional<bool> detected = e2e::RegistryRuleDetects(rules->items[0], error);
    EXPECT_TRUE(detected.has_value()) << testing::PrintToString(error);
    return detected.value_or(false);
}

// ExpandEnvironmentStringsW returns the size it needs, including the terminator, or 0 on failure.
// If it fails, or if 4096 characters are too few, the text is returned unexpanded.
std::wstring Expanded(const std::wstring& text) {
    wchar_t buffer[4096];
    const DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), buffer, 4096);
    return n == 0 || n > 4096 ? text : std::wstring(buffer);
}

// The switches of Intune's install command line, after the program.
std::wstring InstallSwitches(const DocumentNode& intune) {
    const std::wstring command = intune.textOf(L"installCommandLine");
    const std::size_t exe = command.find(L".exe");
    // Skips the four characters of ".exe", then any closing quote and spaces. For
    // "\"C:\\x\\Setup.exe\" /SILENT" it returns "/SILENT"; a command line without .exe is returned
    // whole.
    return exe == std::wstring::npos ? command : command.substr(command.find_first_not_of(L"\" ", exe + 4));
}

// The sample at another version, installed from its package folder.
void InstallSampleVersion(const Package& pkg, const std::wstring& version, const std::wstring& switches) {
    // Copies the shipped sample package into this package's folder and puts the built HelloApp.exe
    // among its files.
    e2e::CopyTree(e2e::SamplePackageDir(), pkg.folder());
    ASSERT_TRUE(::CopyFileW((e2e::ShippedDir() + L"\\HelloApp.exe").c_str(), pkg.path(L"files\\HelloApp.exe").c_str(),
                            FALSE));
    const std::string text = e2e::ReadFileBytes(e2e::SamplePackageDir() + L"\\KVXset.dat");
    // Each byte of the definition is widened to one wchar_t, so the text can be edited as a wide
    // string.
    std::wstring definition(text.begin(), text.end());
    const std::size_t at = definition.find(L"VERSION:1.0");
    ASSERT_NE(at, std::wstring::npos);
    // 11 is the length of "VERSION:1.0". Only its first occurrence is replaced, for example by
    // "VERSION:0.9".
    definition.replace(at, 11, L"VERSION:" + version);
    pkg.writeDefinition(definition);
    // Installed with the same switches that Intune's command line uses.
    const e2e::RunResult r = pkg.run(switches);
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.exitCode, 0u);
}

// Runs the entry's uninstall string with /AUTO and waits for the uninstaller to end. The entry
// must exist.
void RemoveEntry(const Package& pkg, const std::wstring& key) {
    bool found = false;
    const e2e::RunResult r = e2e::RunUninstallString(pkg, HKEY_LOCAL_MACHINE, key, L"/AUTO", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
}

TEST(Manifest, DescribesTheEntrySetupWritesAndItsDetectionRuleFollowsTheInstallation) {
    Package pkg(L"manifest-install");
    std::wstring bundle;
    const Manifest m = DescribeSample(pkg, bundle);
    e2e::RemoveTree(pkg.path(L"package"));
    // InstallSwitches cuts the program off Intune's install command line. These exact switches
    // also install the older version below.
    const std::wstring switches = InstallSwitches(m.intune);
    EXPECT_EQ(switches, L"/SILENT /NORESTART /NOAUTORUN");

    // An older version alone is not this one.
    {
        Package older(L"manifest-older");
        InstallSampleVersion(older, L"0.9", switches);
        ASSERT_TRUE(EntryValue(L"Hello Sample 0.9", L"DisplayVersion").has_value());
        // The rule must not match while only version 0.9's entry exists. That version is removed
        // again before the real installation.
        EXPECT_FALSE(Detected(m.intune));
        RemoveEntry(older, L"Hello Sample 0.9");
    }

    EXPECT_FALSE(Detected(m.intune));
    // The bundle is run as Intune would run it, given up to 120 seconds, and it must show no
    // window at all.
    const e2e::RunResult installed = pkg.runProgram(bundle, switches, pkg.folder(), std::chrono::seconds(120));
    ASSERT_FALSE(installed.timedOut);
    ASSERT_EQ(installed.exitCode, 0u);
    EXPECT_TRUE(installed.windowsShown.empty()) << testing::PrintToString(installed.windowsShown);
    EXPECT_TRUE(Detected(m.intune));

    // What winget matches installed programs by is what Setup.exe wrote.
    const DocumentNode* entries = m.installer.find(L"AppsAndFeaturesEntries");
    ASSERT_TRUE(entries && entries->items.size() == 1);
    const DocumentNode& entry = entries->items[0];
    // The ProductCode names the Uninstall key Setup.exe created. Its DisplayName, DisplayVersion
    // and Publisher values must equal the manifest's.
    const std::wstring key = entry.textOf(L"ProductCode");
    EXPECT_EQ(m.installer.textOf(L"ProductCode"), key);
    for (const wchar_t* value : {L"DisplayName", L"DisplayVersion", L"Publisher"})
        EXPECT_EQ(EntryValue(key, value), entry.textOf(value)) << testing::PrintToString(std::wstring(value));
    const std::optional<std::wstring> quiet = EntryValue(key, L"QuietUninstallString");
    ASSERT_TRUE(quiet.has_value());
    // Intune's uninstall command, with its environment variables expanded, must be exactly the
    // QuietUninstallString that Setup.exe wrote.
    EXPECT_EQ(Expanded(m.intune.textOf(L"uninstallCommandLine")), *quiet);

    // The same version again: refused at once with its code.
    const auto start = std::chrono::steady_clock::now();
    const e2e::RunResult again = pkg.runProgram(bundle, switches, pkg.folder(), std::chrono::seconds(120));
    // The second run's duration in seconds. Under 15 counts as refused at once, and the value is
    // kept as a property in the test report.
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 12 is the code the manifest lists as alreadyInstalled.
    EXPECT_EQ(again.exitCode, 12u);
    EXPECT_LT(seconds, 15.0);
    RecordProperty("second_run_seconds", std::to_string(seconds));
    ::DeleteFileW((pkg.tempFolder() + L"\\kvxreturnerror.dat").c_str());

    // Intune's uninstall command removes it; the rule then finds nothing.
    const e2e::RunResult removed = e2e::RunCommandLine(pkg, Expanded(m.intune.textOf(L"uninstallCommandLine")));
    ASSERT_FALSE(removed.timedOut);
    EXPECT_EQ(removed.exitCode, 0u);
    EXPECT_TRUE(e2e::WaitForUninstallerToFinish());
    EXPECT_FALSE(EntryValue(key, L"DisplayName").has_value());
    EXPECT_FALSE(Detected(m.intune));
    // After the checks, the sample's settings file under APPDATA is deleted, then its folder;
    // RemoveDirectoryW removes the folder only if it is then empty.
    const std::wstring settings = e2e::EnvironmentValue(L"APPDATA") + L"\\Hello Sample";
    ::DeleteFileW((settings + L"\\settings.ini").c_str());
    ::RemoveDirectoryW(settings.c_str());
}

// Each fact the definition cannot give is asked for by its option, and a
// package that deployment systems cannot handle is refused with the reason;
// nothing is written then.
TEST(Manifest, WhatTheDefinitionCannotSayIsAskedForByItsOption) {
    Package pkg(L"manifest-refusals");
    // Packages whose Setup.exe carries no definition: it lies beside, as it
    // does while a package is being worked on.
    const auto bundleOf = [&pkg](const std::wstring& name, const std::string& programInfo) {
        const std::wstring folder = pkg.path(name);
        pkg.writeFile(name + L"\\KVXset.dat", "<PROGRAMINFO>\r\n" + programInfo +
                                                   "</PROGRAMINFO>\r\n<INSTALL>\r\n"
                                                   "\\app.exe<TO><PROGRAMFOLDER>\\app.exe\r\n</INSTALL>\r\n");
        pkg.writeFile(name + L"\\app.exe", "MZ");
        ::CopyFileW(pkg.path(L"Setup.exe").c_str(), (folder + L"\\Setup.exe").c_str(), FALSE);
        const e2e::ToolReport r =
            e2e::RunPackageTool(pkg, L"bundle \"" + folder + L"\" --out \"" + folder + L".exe\" --force");
        EXPECT_EQ(r.exitCode, 0u) << r.output;
        return folder + L".exe";
    };
    // Three bundles: a plain one, one without uninstall support, and a patch.
    const std::wstring probe = bundleOf(L"probe", "NAME:Tool Probe\r\nVERSION:2.0\r\n");
    const std::wstring withoutUninstaller =
        bundleOf(L"nouninstaller", "NAME:Tool Probe\r\nVERSION:2.0\r\nUNINSTALLSUPPORT:0\r\n");
    const std::wstring patch = bundleOf(
        L"patch", "NAME:Tool Probe Fix\r\nVERSION:Tool Probe 2.0\r\nTYPE:PATCH\r\nPATCHTHIS:Tool Probe 2.0\r\n");
    const std::wstring out = pkg.path(L"out");
    const std::wstring where =
        L"--bundle \"" + probe + L"\" --id Tool.Probe --url https://example.org/p.exe --out \"" + out + L"\"";
    const std::wstring license = L" --license MIT", description = L" --description \"A probe.\"",
                       publisher = L" --publisher \"Probe Makers\"";
    // full carries every option. Each case either drops one option or appends a second copy whose
    // value, going by the expected message, is the one the tool checks.
    const std::wstring full = where + license + description + publisher;
    struct Case {
        const char* what;
        std::wstring arguments;
        const char* said;
    } const cases[] = {
        {"no licence", where + description + publisher, "missing --license"},
        {"no description", where + license + publisher, "missing --description"},
        {"no publisher anywhere", where + license + description, "missing --publisher"},
        {"identifier of one part", full + L" --id ToolProbe", "--id ToolProbe is no package identifier"},
        {"address not https", full + L" --url http://example.org/p.exe", "--url http://example.org/p.exe is no https"},
        {"description too short", full + L" --description Hi", "--description must be 3 to 256 characters"},
        {"no bundle", full + L" --bundle \"" + pkg.path(L"Setup.exe") + L"\"", "is no one-file package"},
        {"no uninstaller", full + L" --bundle \"" + withoutUninstaller + L"\"", "UNINSTALLSUPPORT:0"},
        {"a patch", full + L" --bundle \"" + patch + L"\"", "TYPE:PATCH"},
    };
    // Every refusal must exit 1 and give its reason without creating the out folder. Because no
    // case creates it, its absence still holds when the next case runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const e2e::ToolReport r = e2e::RunPackageTool(pkg, L"manifest " + c.arguments);
        EXPECT_EQ(r.exitCode, 1u) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        EXPECT_FALSE(e2e::PathExists(out)) << "nothing written";
    }
    // With the publisher given, the loose definition is described; the entry
    // names no publisher, as Setup.exe writes none.
    const e2e::ToolReport r = e2e::RunPackageTool(pkg, L"manifest " + full);
    // With every option given, the loose definition is accepted, and its publisher can only come
    // from --publisher.
    ASSERT_EQ(r.exitCode, 0u) << r.output;
    const DocumentNode locale = ReadDocument(out + L"\\Tool.Probe.locale.en-US.yaml", false);
    EXPECT_EQ(locale.textOf(L"Publisher"), L"Probe Makers");
    const DocumentNode installer = ReadDocument(out + L"\\Tool.Probe.installer.yaml", false);
    const DocumentNode* entries = installer.find(L"AppsAndFeaturesEntries");
    ASSERT_TRUE(entries && entries->items.size() == 1);
    // DisplayName is NAME and VERSION joined by a space.
    EXPECT_EQ(entries->items[0].textOf(L"DisplayName"), L"Tool Probe 2.0");
    // The entry has no Publisher key, since the definition names none.
    EXPECT_EQ(entries->items[0].find(L"Publisher"), nullptr);
    // The installer file still keeps to the schema without that key.
    EXPECT_EQ(e2e::WingetSchemaFaults(installer, e2e::WingetFile::Installer), std::vector<std::wstring>{});
}

}  // namespace
