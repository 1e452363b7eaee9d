/*
 * Builds the JSON for Intune's win32LobApp by joining text. Quoted escapes every value,
 * DetectionRule and ReturnCodes make the elements of the rules and returnCodes arrays, and
 * MakeIntuneApp adds the command lines and architectures around them. The return codes come
 * straight from the shared exit-code table, in that table's order and with its Intune types.
 */
#include "intune_app.h"

#include "exit_code_meanings.h"
#include "records/add_remove_programs.h"
#include "winget_manifest.h"

namespace package_tool {

namespace {

std::wstring Quoted(std::wstring_view text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c < 0x20) {
            const wchar_t* digits = L"0123456789abcdef";
            out += L"\\u00";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

// Intune compares versions of up to four numbers; anything else only as text.
bool IsComparableVersion(std::wstring_view version) {
    // Only digits and dots, with every part nonempty. "2.10.3" counts three parts and passes; "",
    // "2.", ".2", "2..3", "1.2.3.4.5" and "2.1b" all fail.
    int parts = 1;
    bool digit = false;
    for (wchar_t c : version) {
        if (c == L'.') {
            if (!digit) return false;
            digit = false;
            ++parts;
        } else if (c >= L'0' && c <= L'9') {
            digit = true;
        } else {
            return false;
        }
    }
    return digit && parts <= 4;
}

// The entry's key holds the version, so another version's entry is another
// key: only this version's installation answers "installed".
std::wstring DetectionRule(const DeploymentFacts& facts) {
    // check32BitOn64System is true whenever the entry is not in the 64-bit registry view. The
    // operation type is "version" only when IsComparableVersion passes; otherwise the
    // DisplayVersion is matched as a string.
    const std::wstring keyPath =
        std::wstring(L"HKEY_LOCAL_MACHINE\\") + records::kUninstallKeyPath + L"\\" + facts.entryKeyName;
    return L"    {\n"
           L"      \"@odata.type\": \"#microsoft.graph.win32LobAppRegistryRule\",\n"
           L"      \"ruleType\": \"detection\",\n"
           L"      \"check32BitOn64System\": " + std::wstring(facts.entryIn64BitView ? L"false" : L"true") + L",\n" +
           L"      \"keyPath\": " + Quoted(keyPath) + L",\n" +
           L"      \"valueName\": \"DisplayVersion\",\n"
           L"      \"operationType\": " + Quoted(IsComparableVersion(facts.displayVersion) ? L"version" : L"string") +
           L",\n"
           L"      \"operator\": \"equal\",\n"
           L"      \"comparisonValue\": " + Quoted(facts.displayVersion) + L"\n"
           L"    }";
}

std::wstring ReturnCodes() {
    std::wstring out;
    for (const ExitCodeMeaning& meaning : ExitCodeMeanings()) {
        if (!out.empty()) out += L",\n";
        out += L"    {\"@odata.type\": \"#microsoft.graph.win32LobAppReturnCode\", \"returnCode\": " +
               std::to_wstring(meaning.code) + L", \"type\": " + Quoted(meaning.intune) + L"}";
    }
    return out;
}

}  // namespace

std::wstring MakeIntuneApp(const DeploymentFacts& facts, const IntuneFacts& intune) {
    // A bundle name with a space is quoted inside the command line: My App.exe gives "My App.exe"
    // /SILENT followed by kDeploymentSwitches. Quoted then escapes those quotes for JSON.
    const std::wstring program =
        intune.bundleName.find(L' ') == std::wstring::npos ? intune.bundleName : L"\"" + intune.bundleName + L"\"";
    const std::wstring install = program + L" /SILENT " + kDeploymentSwitches;
    // An unknown quiet uninstall command would be written as an empty string, but WriteManifests
    // refuses --intune before that can happen. basedOnReturnCode ties restarts to the return-code
    // table, where the restart code is softReboot.
    return L"{\n"
           L"  \"@odata.type\": \"#microsoft.graph.win32LobApp\",\n"
           L"  \"displayName\": " + Quoted(facts.programName) + L",\n" +
           L"  \"publisher\": " + Quoted(intune.publisher) + L",\n" +
           L"  \"description\": " + Quoted(intune.description) + L",\n" +
           L"  \"setupFilePath\": " + Quoted(intune.bundleName) + L",\n" +
           L"  \"installCommandLine\": " + Quoted(install) + L",\n" +
           L"  \"uninstallCommandLine\": " + Quoted(facts.quietUninstallCommand.value_or(L"")) + L",\n" +
           L"  \"applicableArchitectures\": " + Quoted(facts.needs64BitWindows ? L"x64" : L"x86,x64") + L",\n" +
           L"  \"installExperience\": {\n"
           L"    \"@odata.type\": \"#microsoft.graph.win32LobAppInstallExperience\",\n"
           L"    \"runAsAccount\": \"system\",\n"
           L"    \"deviceRestartBehavior\": \"basedOnReturnCode\"\n"
           L"  },\n"
           L"  \"rules\": [\n" + DetectionRule(facts) + L"\n  ],\n" +
           L"  \"returnCodes\": [\n" + ReturnCodes() + L"\n  ]\n" +
           L"}\n";
}

}  // namespace package_tool
