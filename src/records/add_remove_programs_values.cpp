/*
 * Builds the Add/Remove Programs entry as an ordered list of name, type and value records for a
 * caller to write. Strings that name environment variables are typed REG_EXPAND_SZ and all other
 * strings REG_SZ. AddRemoveProgramsValues reuses the key name, uninstall command and icon helpers,
 * so the written values and the stand-alone helpers agree.
 */
#include <cmath>

#include "base/text.h"
#include "journal/stored_forms.h"
#include "records/add_remove_programs.h"

namespace records {

namespace {

// A "%" with another "%" after it: the text names environment variables.
DWORD StringType(std::wstring_view text) {
    // Two percent signs are needed anywhere in the text: "%ProgramFiles%\App" becomes
    // REG_EXPAND_SZ, while "50%" stays REG_SZ.
    const std::size_t first = text.find(L'%');
    return first != std::wstring_view::npos && text.find(L'%', first + 1) != std::wstring_view::npos
               ? REG_EXPAND_SZ
               : REG_SZ;
}

bool IsWebAddress(std::wstring_view text) {
    return base::StartsWithNoCase(text, L"HTTP") || base::StartsWithNoCase(text, L"WWW");
}

}  // namespace

std::wstring AddRemoveProgramsKeyName(std::wstring_view programName, std::wstring_view versionSuffix) {
    // The parts are joined without a separator: "Tool" and " 2.1" give "Tool 2.1", so the suffix
    // must bring its own blank.
    return std::wstring(programName) + std::wstring(versionSuffix);
}

std::wstring UninstallCommand(std::wstring_view uninstallerPath, std::wstring_view definitionPath) {
    return L"\"" + std::wstring(uninstallerPath) + L"\" \"" + std::wstring(definitionPath) + L"\"";
}

std::wstring DisplayIconOf(const ArpFacts& f) {
    if (!f.icon.empty()) return f.icon;
    // A quoted OPENPROGRAM with arguments is cut to the quoted path: "\"C:\A\b.exe\" /x" gives
    // "C:\A\b.exe,0"; an unquoted path followed by arguments does not end in .EXE and falls back
    // to the uninstaller.
    std::wstring_view program = base::Trim(f.openProgram);
    if (!program.empty() && program.front() == L'"') {
        program.remove_prefix(1);
        program = program.substr(0, program.find(L'"'));
    }
    if (base::EndsWithNoCase(program, L".EXE")) return std::wstring(program) + L",0";
    return f.uninstallerPath + L",0";
}

std::vector<ArpValue> AddRemoveProgramsValues(const ArpFacts& f) {
    std::vector<ArpValue> values;
    const auto text = [&values](const wchar_t* name, const std::wstring& data) {
        values.push_back({name, StringType(data), data, 0});
    };
    const auto number = [&values](const wchar_t* name, DWORD data) { values.push_back({name, REG_DWORD, L"", data}); };

    // A patch entry gets no DisplayVersion, and its name carries " - Update: ", which the
    // installed-products search recognises in upper case and skips.
    if (!f.patch) {
        text(L"DisplayName", f.programName + f.versionSuffix);
        text(L"DisplayVersion", base::TrimmedCopy(f.versionSuffix));
    } else {
        text(L"DisplayName", f.patchedDisplayName + L" - Update: " + f.programName + f.versionSuffix);
    }
    text(L"UninstallString", UninstallCommand(f.uninstallerPath, f.definitionPath));
    // This is the same command plus "/AUTO", the uninstaller's switch for removal without asking.
    text(L"QuietUninstallString", UninstallCommand(f.uninstallerPath, f.definitionPath) + L" /AUTO");
    text(L"DisplayIcon", DisplayIconOf(f));
    if (!f.publisher.empty()) text(L"Publisher", f.publisher);
    if (IsWebAddress(f.publisherUrl)) text(L"URLInfoAbout", f.publisherUrl);
    // HelpLink falls back to the publisher's address when no support address is given, and either
    // one is written only if it looks like a web address.
    const std::wstring& help = f.supportUrl.empty() ? f.publisherUrl : f.supportUrl;
    if (IsWebAddress(help)) text(L"HelpLink", help);
    number(L"NoModify", 1);
    number(L"NoRepair", 1);
    // The size is rounded half away from zero (1234.5 KB becomes 1235); a result of 0 or less
    // writes no EstimatedSize.
    const double size = std::round(f.installedSizeKb);
    if (size > 0) number(L"EstimatedSize", static_cast<DWORD>(size));
    // A backslash is always appended, so an empty folder is written as a lone "\".
    text(L"InstallLocation", f.programFolder + L"\\");
    if (!f.installDate.empty()) text(L"InstallDate", f.installDate);
    // These KVX values are what ReadRecord reads back when it finds the installation later.
    number(L"KVXSetupInstallMode", static_cast<DWORD>(f.installMode));
    text(L"KVXSetupInstallUser", base::TrimmedCopy(f.installUser));
    text(L"KVXSetupInstallLOUser", base::TrimmedCopy(f.loggedOnUser));
    return values;
}

// Without a view marker: the uninstaller removes the entry in the view the
// installation wrote it in.
std::wstring AddRemoveProgramsUndoLine(bool perUser, std::wstring_view keyName) {
    return journal::UndoDeleteKey(0, std::wstring(perUser ? L"HKEY_CURRENT_USER\\" : L"HKEY_LOCAL_MACHINE\\") +
                                         kUninstallKeyPath + L"\\" + std::wstring(keyName));
}

}  // namespace records
