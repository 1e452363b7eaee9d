// The Windows Package Manager's manifest of a one-file package in its
// multi-file form, ManifestVersion 1.10.0: the version file, the installer
// file and the default locale's file (en-US).
#pragma once

#include <string>

#include "deployment_facts.h"

namespace package_tool {

inline constexpr wchar_t kWingetManifestVersion[] = L"1.10.0";
inline constexpr wchar_t kWingetDefaultLocale[] = L"en-US";

// What the definition cannot know: given on the command line.
struct PublishingFacts {
    std::wstring packageId;    // "Publisher.Package"
    std::wstring installerUrl;  // where the bundle is downloaded from
    std::wstring installerSha256;  // of the bundle, 64 hexadecimal digits
    std::wstring bundleName;    // the bundle's file name, for the files' first comment
    std::wstring publisher;     // the locale's Publisher
    std::wstring license;
    std::wstring shortDescription;
};

struct WingetManifest {
    std::wstring versionFile;  // <id>.yaml
    std::wstring installerFile;  // <id>.installer.yaml
    std::wstring localeFile;  // <id>.locale.en-US.yaml
};

WingetManifest MakeWingetManifest(const DeploymentFacts& facts, const PublishingFacts& publishing);

// The switches of an unattended run that deployment systems pass besides
// /SILENT or /PASSIVE: they restart the computer and start programs
// themselves, when they choose to.
inline constexpr wchar_t kDeploymentSwitches[] = L"/NORESTART /NOAUTORUN";

}  // namespace package_tool
