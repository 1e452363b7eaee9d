/*
 * Checks the manifest command's options and the bundled definition against what the Windows
 * Package Manager's schemas accept. It then writes the three YAML files of a winget manifest in
 * UTF-8 and, with --intune, Intune's JSON. WriteManifests takes the definition out of the bundle,
 * parses it in the deployment context and turns it into DeploymentFacts. It then adds the
 * publishing facts from the options. Every check, and the bundle's SHA-256, comes before the first
 * folder is made, so a refused option or definition leaves nothing written.
 */
#include "manifest.h"

#include <windows.h>

#include <cstdio>
#include <optional>

#include "base/sha256.h"
#include "base/text.h"
#include "bundle_definition.h"
#include "deployment_facts.h"
#include "file_bytes.h"
#include "fileio/code_pages.h"
#include "fileio/text_encoding.h"
#include "intune_app.h"
#include "package_definition.h"
#include "winget_manifest.h"

namespace package_tool {

namespace {

// Exits with 1, the same code main uses for failures.
int Fail(const std::wstring& message) {
    std::fwprintf(stderr, L"package-tool: %ls\n", message.c_str());
    return 1;
}

// The characters winget's schemas refuse in identifiers, versions and file
// extensions.
bool HasRefusedCharacter(std::wstring_view text) {
    // Control characters below 0x20 are refused as well as the nine listed.
    for (wchar_t c : text)
        if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return true;
    return false;
}

// The blanks of the schemas' patterns ("\s" as JavaScript reads it).
bool IsBlank(wchar_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == L' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// "Publisher.Package": two to eight parts of 1 to 32 characters, no blanks.
bool IsPackageIdentifier(std::wstring_view id) {
    // Each dot-separated piece counts as one part, so an empty piece from a leading, trailing or
    // doubled dot fails at once. "Contoso.App" yields "Contoso" and "App", two parts, and is
    // accepted. "Contoso." ends with an empty piece and is refused, and an empty id fails on its
    // single empty piece.
    if (id.size() > 128) return false;
    int parts = 0;
    for (std::size_t start = 0; start <= id.size(); ++parts) {
        std::size_t end = id.find(L'.', start);
        if (end == std::wstring_view::npos) end = id.size();
        const std::wstring_view part = id.substr(start, end - start);
        if (part.empty() || part.size() > 32 || HasRefusedCharacter(part)) return false;
        for (wchar_t c : part)
            if (IsBlank(c)) return false;
        start = end + 1;
    }
    return parts >= 2 && parts <= 8;
}

struct TextRule {
    std::wstring_view name;  // the option or the definition's key it comes from
    std::wstring_view value;
    std::size_t least, most;
};

// The lengths the schemas allow; the first text outside them, named.
std::optional<std::wstring> LengthFault(std::initializer_list<TextRule> rules) {
    // Lengths are counted in wchar_t units, so a character outside the Basic Multilingual Plane
    // counts as two.
    for (const TextRule& rule : rules) {
        if (rule.value.size() < rule.least || rule.value.size() > rule.most)
            return std::wstring(rule.name) + L" must be " + std::to_wstring(rule.least) + L" to " +
                   std::to_wstring(rule.most) + L" characters long for the Windows Package Manager, not " +
                   std::to_wstring(rule.value.size());
    }
    return std::nullopt;
}

// What winget's schemas ask of the facts the definition gives.
std::optional<std::wstring> DefinitionFault(const DeploymentFacts& facts) {
    if (HasRefusedCharacter(facts.displayVersion))
        return L"VERSION: " + facts.displayVersion +
               L" holds a character that a package version may not hold (\\ / : * ? \" < > |)";
    for (const std::wstring& extension : facts.fileExtensions)
        if (extension.size() > 64 || HasRefusedCharacter(extension))
            return L"FILETYPEASSOCIATE: ." + extension + L" is no file extension the Windows Package Manager takes";
    // PUBLISHER: may be empty here because --publisher can take its place. The publisher actually
    // used is checked for 2 to 256 characters in WriteManifests.
    return LengthFault({{L"NAME:", facts.programName, 2, 256},
                        {L"VERSION:", facts.displayVersion, 1, 128},
                        {L"NAME: and VERSION: (the entry's name)", facts.entryKeyName, 1, 255},
                        {L"PUBLISHER:", facts.publisher, 0, 256}});
}

bool MakeFolders(const std::wstring& folder) {
    // Creates each ancestor folder, starting from the first separator at index 3 or later, which
    // skips a drive root such as C:\. Errors for folders that already exist are ignored; only the
    // last folder decides the result. C:\out\winget makes C:\out, then C:\out\winget.
    for (std::size_t slash = folder.find_first_of(L"\\/", 3); slash != std::wstring::npos;
         slash = folder.find_first_of(L"\\/", slash + 1))
        ::CreateDirectoryW(folder.substr(0, slash).c_str(), nullptr);
    return ::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteUtf8(const std::wstring& path, const std::wstring& text) {
    // Text that EncodeText cannot encode yields false, the same as a failed write.
    const std::optional<fileio::Bytes> bytes = fileio::EncodeText(text, fileio::kCodePageUtf8);
    return bytes && WriteWholeFile(path, std::string(bytes->begin(), bytes->end()));
}

std::wstring FileName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

int WriteManifests(const std::map<std::wstring, std::wstring>& options) {
    const auto option = [&options](const wchar_t* name) {
        auto it = options.find(name);
        // Values are trimmed, so an option given only as blanks counts as missing below.
        return it == options.end() ? std::wstring() : base::TrimmedCopy(it->second);
    };
    // What the definition cannot say, each with why it is needed.
    struct Needed {
        const wchar_t* name;
        const wchar_t* why;
    } const needed[] = {
        {L"--bundle", L"the one-file package made by \"package-tool bundle\""},
        {L"--id", L"the package's identifier in the Windows Package Manager, \"Publisher.Package\""},
        {L"--url", L"the https address the package is downloaded from"},
        {L"--out", L"the folder the manifest goes to"},
        {L"--license", L"the licence the program is given under, as the Windows Package Manager shows it"},
        {L"--description", L"a short description of the program, as the Windows Package Manager shows it"},
    };
    for (const Needed& n : needed)
        if (option(n.name).empty()) return Fail(std::wstring(L"missing ") + n.name + L": " + n.why);
    const std::wstring bundlePath = option(L"--bundle");
    const std::wstring id = option(L"--id");
    if (!IsPackageIdentifier(id))
        return Fail(L"--id " + id +
                    L" is no package identifier: two to eight parts joined by dots (\"Publisher.Package\"), each 1 to "
                    L"32 characters without blanks or \\ / : * ? \" < > |");
    const std::wstring url = option(L"--url");
    if (!base::StartsWithNoCase(url, L"https://") || url.size() <= 8 || url.size() > 2048)
        return Fail(L"--url " + url + L" is no https address of at most 2048 characters");

    std::wstring error;
    // The bytes are parsed by ReadPackageDefinition in its fixed deployment context before any
    // fact is taken from them.
    const std::optional<std::string> bytes = DefinitionInBundle(bundlePath, error);
    if (!bytes) return Fail(error);
    const std::optional<PackageDefinition> package = ReadPackageDefinition(*bytes, error);
    if (!package)
        return Fail(L"the definition has a fault that stops Setup.exe (\"package-tool check\" names its line): " + error);
    const std::optional<DeploymentFacts> facts = DeploymentFactsOf(*package, error);
    if (!facts) return Fail(error);
    if (const auto fault = DefinitionFault(*facts)) return Fail(*fault);

    PublishingFacts publishing;
    publishing.packageId = id;
    publishing.installerUrl = url;
    publishing.bundleName = FileName(bundlePath);
    // --publisher, when given, wins over the definition's PUBLISHER:.
    publishing.publisher = option(L"--publisher").empty() ? facts->publisher : option(L"--publisher");
    if (publishing.publisher.empty())
        return Fail(L"missing --publisher: the definition names no publisher (PUBLISHER: in <PUBLISHERINFO>)");
    publishing.license = option(L"--license");
    publishing.shortDescription = option(L"--description");
    if (const auto fault = LengthFault({{L"--publisher", publishing.publisher, 2, 256},
                                        {L"--license", publishing.license, 3, 512},
                                        {L"--description", publishing.shortDescription, 3, 256}}))
        return Fail(*fault);
    const std::wstring intuneFolder = option(L"--intune");
    // Checked before anything is written, so a failure here leaves no winget files behind.
    if (!intuneFolder.empty() && !facts->quietUninstallCommand)
        return Fail(L"--intune: the installation folder depends on the computer (INITIALBASEPATH: or INITIALFOLDER: "
                    L"holds a placeholder), so no uninstall command line can be written ahead");
    const std::optional<std::wstring> digest = base::FileSha256Hex(bundlePath);
    if (!digest) return Fail(L"cannot read " + bundlePath);
    // The hex digest is put in upper case for the manifest.
    publishing.installerSha256 = base::UpperCase(*digest);

    const std::wstring out = option(L"--out");
    if (!MakeFolders(out)) return Fail(L"cannot make the folder " + out);
    const WingetManifest manifest = MakeWingetManifest(*facts, publishing);
    // The file names follow the identifier. For Contoso.App they are Contoso.App.yaml,
    // Contoso.App.installer.yaml and Contoso.App.locale.<kWingetDefaultLocale>.yaml, all in the
    // --out folder.
    const std::pair<std::wstring, const std::wstring*> files[] = {
        {id + L".yaml", &manifest.versionFile},
        {id + L".installer.yaml", &manifest.installerFile},
        {id + L".locale." + kWingetDefaultLocale + L".yaml", &manifest.localeFile},
    };
    // A failed write stops at once; files written before it stay.
    for (const auto& [name, text] : files)
        if (!WriteUtf8(out + L"\\" + name, *text)) return Fail(L"cannot write " + out + L"\\" + name);
    std::fwprintf(stdout, L"%ls: the Windows Package Manager's manifest of %ls\n", out.c_str(),
                  facts->displayName.c_str());

    if (intuneFolder.empty()) return 0;
    if (!MakeFolders(intuneFolder)) return Fail(L"cannot make the folder " + intuneFolder);
    const std::wstring intunePath = intuneFolder + L"\\" + id + L".intune.json";
    // The Intune app reuses the bundle's file name, the publisher as resolved above and the
    // --description text.
    const IntuneFacts intune{publishing.bundleName, publishing.publisher, publishing.shortDescription};
    if (!WriteUtf8(intunePath, MakeIntuneApp(*facts, intune))) return Fail(L"cannot write " + intunePath);
    std::fwprintf(stdout, L"%ls: Intune's Win32 app of %ls\n", intunePath.c_str(), facts->displayName.c_str());
    return 0;
}

}  // namespace package_tool
