#include "winget_manifest.h"

#include <vector>

#include "base/text.h"
#include "exit_code_meanings.h"
#include "yaml_text.h"

namespace package_tool {

namespace {

using yaml::Document;

// The first lines of every file: what made it, and the schema an editor
// checks it against.
Document Start(const PublishingFacts& publishing, const wchar_t* schema) {
    Document doc;
    doc.Comment(L"Written by package-tool from " + publishing.bundleName + L".");
    doc.Comment(std::wstring(L"yaml-language-server: $schema=https://aka.ms/winget-manifest.") + schema + L"." +
                kWingetManifestVersion + L".schema.json");
    doc.Blank();
    return doc;
}

void Identity(Document& doc, const DeploymentFacts& facts, const PublishingFacts& publishing) {
    doc.Field(0, L"PackageIdentifier", publishing.packageId);
    doc.Field(0, L"PackageVersion", facts.displayVersion);
}

void End(Document& doc, const wchar_t* type) {
    doc.Field(0, L"ManifestType", type);
    doc.Field(0, L"ManifestVersion", kWingetManifestVersion);
}

std::wstring VersionFile(const DeploymentFacts& facts, const PublishingFacts& publishing) {
    Document doc = Start(publishing, L"version");
    Identity(doc, facts, publishing);
    doc.Field(0, L"DefaultLocale", kWingetDefaultLocale);
    End(doc, L"version");
    return doc.text();
}

// Codes other than 0 that mean installed, and what the others mean.
void ReturnCodes(Document& doc) {
    std::vector<const ExitCodeMeaning*> successes, responses;
    for (const ExitCodeMeaning& meaning : ExitCodeMeanings()) {
        if (!meaning.winget) continue;
        (std::wstring_view(meaning.winget) == L"success" ? successes : responses).push_back(&meaning);
    }
    if (!successes.empty()) {
        doc.Key(0, L"InstallerSuccessCodes");
        for (const ExitCodeMeaning* meaning : successes) doc.NumberItem(0, meaning->code);
    }
    doc.Key(0, L"ExpectedReturnCodes");
    for (const ExitCodeMeaning* meaning : responses) {
        doc.ItemNumber(0, L"InstallerReturnCode", meaning->code);
        doc.Field(1, L"ReturnResponse", meaning->winget);
    }
}

std::wstring InstallerFile(const DeploymentFacts& facts, const PublishingFacts& publishing) {
    Document doc = Start(publishing, L"installer");
    Identity(doc, facts, publishing);
    doc.Field(0, L"InstallerType", L"exe");
    // A package that lets standard users install decides by the account
    // that runs it: machine-wide for an administrator, else for the user.
    if (facts.machineOnly) doc.Field(0, L"Scope", L"machine");
    doc.Key(0, L"InstallModes");
    for (const wchar_t* mode : {L"interactive", L"silent", L"silentWithProgress"}) doc.Item(0, mode);
    doc.Key(0, L"InstallerSwitches");
    doc.Field(1, L"Silent", L"/SILENT");
    doc.Field(1, L"SilentWithProgress", L"/PASSIVE");
    doc.Field(1, L"InstallLocation", L"/D=\"<INSTALLPATH>\"");
    doc.Field(1, L"Custom", kDeploymentSwitches);
    // Setup.exe keeps its log beside the package, in the temporary folder or
    // in the installation folder, never where a switch says.
    doc.Key(0, L"UnsupportedArguments");
    doc.Item(0, L"log");
    doc.Field(0, L"UpgradeBehavior",
              facts.upgrade == UpgradeWay::UninstallPrevious ? L"uninstallPrevious" : L"install");
    if (!facts.fileExtensions.empty()) {
        doc.Key(0, L"FileExtensions");
        for (const std::wstring& extension : facts.fileExtensions) doc.Item(0, extension);
    }
    // Setup.exe asks for elevation itself (its manifest says
    // highestAvailable, and the bootstrapper starts it through the shell).
    doc.Field(0, L"ElevationRequirement", L"elevatesSelf");
    ReturnCodes(doc);
    doc.Field(0, L"ProductCode", facts.entryKeyName);
    doc.Key(0, L"AppsAndFeaturesEntries");
    doc.ItemField(0, L"DisplayName", facts.displayName);
    doc.Field(1, L"DisplayVersion", facts.displayVersion);
    if (!facts.publisher.empty()) doc.Field(1, L"Publisher", facts.publisher);
    doc.Field(1, L"ProductCode", facts.entryKeyName);
    doc.Key(0, L"Installers");
    doc.ItemField(0, L"Architecture", facts.needs64BitWindows ? L"x64" : L"x86");
    doc.Field(1, L"InstallerUrl", publishing.installerUrl);
    doc.Field(1, L"InstallerSha256", publishing.installerSha256);
    End(doc, L"installer");
    return doc.text();
}

// What the schemas take as an address; anything else is left out.
bool IsWebAddress(const std::wstring& text) {
    if (text.size() > 2048) return false;
    for (std::wstring_view scheme : {L"https://", L"http://"})
        if (base::StartsWithNoCase(text, scheme) && text.size() > scheme.size()) return true;
    return false;
}

std::wstring LocaleFile(const DeploymentFacts& facts, const PublishingFacts& publishing) {
    Document doc = Start(publishing, L"defaultLocale");
    Identity(doc, facts, publishing);
    doc.Field(0, L"PackageLocale", kWingetDefaultLocale);
    doc.Field(0, L"Publisher", publishing.publisher);
    if (IsWebAddress(facts.publisherUrl)) doc.Field(0, L"PublisherUrl", facts.publisherUrl);
    if (IsWebAddress(facts.supportUrl)) doc.Field(0, L"PublisherSupportUrl", facts.supportUrl);
    doc.Field(0, L"PackageName", facts.programName);
    doc.Field(0, L"License", publishing.license);
    doc.Field(0, L"ShortDescription", publishing.shortDescription);
    End(doc, L"defaultLocale");
    return doc.text();
}

}  // namespace

WingetManifest MakeWingetManifest(const DeploymentFacts& facts, const PublishingFacts& publishing) {
    return {VersionFile(facts, publishing), InstallerFile(facts, publishing), LocaleFile(facts, publishing)};
}

}  // namespace package_tool
