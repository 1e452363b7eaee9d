/*
 * Builds the uninstall definition file and hands each line to the caller's LineSink as it is made,
 * so the whole file is never assembled in memory. MakeUninstallDefinition wraps the sink in a
 * Writer and runs five section writers in a fixed order, ending with the end marker. Every value
 * comes from the UninstallDefinitionFacts passed in. File entries go through Writer::entry, which
 * moves any path named in keepFiles into a list that is returned instead of being written.
 */
#include "records/uninstall_definition_layout.h"

#include <algorithm>

#include "base/text.h"

namespace records {

namespace {

// Every framing line is this wide: the star rules, the title line (26 characters, 37 blanks and
// "*") and ProductHeaderLine's line.
constexpr std::size_t kHeaderWidth = 64;
constexpr wchar_t kMakerAddress[] = L"www.kvxsetup.example";

// Both sides are trimmed and compared case-insensitively, so " C:\App\a.ini" matches
// "c:\app\A.INI". This runs once per file entry and walks every kept file.
bool IsKept(const UninstallDefinitionFacts& facts, std::wstring_view entry) {
    const std::wstring_view trimmed = base::Trim(entry);
    for (const std::wstring& keep : facts.keepFiles)
        if (base::EqualsNoCase(trimmed, base::Trim(keep))) return true;
    return false;
}

// True only when '*' or '?' appears in the last path component, because the search starts at the
// final backslash. So "C:\App\*.ini" is a pattern but "C:\A*\x.txt" is not. With no backslash, the
// whole string is searched.
bool IsPatternLine(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return path.find_first_of(L"*?", slash == std::wstring::npos ? 0 : slash) != std::wstring::npos;
}

// Adds key/value helpers over the sink and collects the entries held back by entry(). It holds the
// sink by reference, so it must not outlive it.
class Writer {
public:
    explicit Writer(const LineSink& sink) : sink_(sink) {}
    void line(std::wstring_view text) { sink_(text); }
    void empty() { sink_({}); }
    void flag(const wchar_t* key, bool on) { line(std::wstring(key) + (on ? L"1" : L"0")); }
    void valueIf(bool condition, const wchar_t* key, const std::wstring& value) {
        if (condition) line(key + value);
    }
    // An uninstall entry, unless the package keeps that file.
    void entry(const UninstallDefinitionFacts& facts, std::wstring_view path) {
        if (IsKept(facts, path)) kept.emplace_back(path);
        else line(path);
    }
    std::vector<std::wstring> kept;

private:
    const LineSink& sink_;
};

// Each uninstaller line is left out when its value is empty, but the blank lines around them are
// always written.
void WriteHeader(Writer& w, const UninstallDefinitionFacts& f) {
    w.line(std::wstring(kHeaderWidth, L'*'));
    w.line(L"*UNINSTALL DEFINITION FILE" + std::wstring(kHeaderWidth - 27, L' ') + L"*");
    w.line(ProductHeaderLine(f.programName, f.versionSuffix));
    w.line(L"*(Created with KVX Setup " + f.engineVersion + L" - " + kMakerAddress + L")" +
           std::wstring(15, L' ') + L"*");
    w.line(std::wstring(kHeaderWidth, L'*'));
    w.empty();
    w.valueIf(!f.uninstallerFileName.empty(), L"CORRESPONDING_UNINSTALLER_FILENAME:", f.uninstallerFileName);
    w.valueIf(!f.uninstallerFullPath.empty(), L"CORRESPONDING_UNINSTALLER_FULLPATH:", f.uninstallerFullPath);
    w.empty();
}

void WriteProgramInfo(Writer& w, const UninstallDefinitionFacts& f) {
    w.line(L"<PROGRAMINFO>");
    w.line(L"NAME:" + f.programName);
    w.line(L"VERSION:" + base::TrimmedCopy(f.versionSuffix));
    w.line(L"TYPE:" + f.declaredType);
    w.line(std::wstring(L"MANUALUNINSTALLSUPPORT:") + (f.uninstallerFileName.empty() ? L"NO" : L"YES"));
    // An upgrade into the old folder forces the remove-folder flag to 1 and adds
    // OLDREMOVEDSAMEFOLDER to mark why.
    w.flag(L"REMPROGFOLDER:", f.removeProgramFolder || f.upgradeIntoOldFolder);
    if (f.upgradeIntoOldFolder) w.line(L"OLDREMOVEDSAMEFOLDER:1");
    w.flag(L"ADMINREQ:", f.adminRequired);
    w.line(L"USEDINSTALLMODE:" + std::to_wstring(f.installMode));
    w.line(L"INSTALLED_UNDER_USER:" + base::TrimmedCopy(f.installedUnderUser));
    w.line(L"LOGGEDON_USER_ACCOUNT:" + base::TrimmedCopy(f.loggedOnUser));
    w.line(L"64BITMODE:" + std::to_wstring(f.mode64));
    w.valueIf(!f.officeFirstRunAdded.empty(), L"ACCESSOFFICEFIRSTRUNADDED:", f.officeFirstRunAdded);
    w.line(L"INSTALLEDPATH:" + f.programFolder);
    w.line(L"</PROGRAMINFO>");
    w.empty();
}

void WriteMiscellaneous(Writer& w, const UninstallDefinitionFacts& f) {
    w.line(L"<MISCELLANEOUS>");
    w.line(L"LANGUAGE:" + std::to_wstring(f.languageNumber));
    w.line(L"LANGUAGENAME:" + f.languageName);
    w.valueIf(f.languageForced, L"LANGUAGEFORCE:", f.languageName);
    w.line(L"PROCESSCLOSEMODE:" + std::to_wstring(f.processCloseMode));
    w.line(L"DISPLAYVERSION:" + std::to_wstring(f.displayVersion));
    w.valueIf(!f.patchesIncluded.empty(), L"PATCHESINCLUDED:", f.patchesIncluded);
    w.valueIf(!f.uninstDiag.empty(), L"UNINSTDIAG:", f.uninstDiag);
    w.valueIf(f.overwriteBackupFolder > 0, L"OVFOLDERNUM:", std::to_wstring(f.overwriteBackupFolder));
    w.valueIf(f.systemBackupFolder > 0, L"SFBFOLDERNUM:", std::to_wstring(f.systemBackupFolder));
    w.valueIf(!f.patchedProgramDefinition.empty(), L"ADDEDAUTORUNUNINSTALLTO:", f.patchedProgramDefinition);
    if (f.autoKeepExtraFiles) w.line(L"AUTOKEEPEXTRAFILES:1");
    w.valueIf(!f.mainProgram.empty(), L"MAINPROG:", f.mainProgram);
    w.flag(L"REQUIRESELEVATEDADMIN:", f.requiresElevatedAdmin);
    w.line(L"UNINSTALLSHELLREFRESH:" + std::to_wstring(f.uninstallShellRefresh));
    if (f.noVirtualStoreProcess) w.line(L"NOVIRTUALSTOREPROCESS:1");
    w.valueIf(!f.openUrlUninstall.empty(), L"OPENURLUNINSTALL:", f.openUrlUninstall);
    // These pre-formed lines pass through untouched. Each task block gets a blank line before it
    // and an upper-cased action.
    for (const std::wstring& line : f.accountRightLines) w.line(line);
    for (const UninstallTaskBlock& task : f.taskBlocks) {
        w.empty();
        w.line(L"TASKSCHEDULERITEM:" + base::UpperCase(task.action));
        w.line(task.definition);
        w.line(L"/TASKSCHEDULERITEM");
    }
    for (const std::wstring& line : f.aclLines) w.line(line);
    w.line(L"</MISCELLANEOUS>");
    w.empty();
}

// The result is newest first overall. installedFiles came after the recorded journal files, so
// reversing them and then taking the recorded files newest first gives one reverse-chronological
// list.
void WriteUninstallFiles(Writer& w, const UninstallDefinitionFacts& f) {
    w.line(L"<UNINSTALLFILES>");
    // Files go in the reverse order of their installation.
    for (auto it = f.installedFiles.rbegin(); it != f.installedFiles.rend(); ++it) w.entry(f, *it);
    // The callback runs synchronously, so its lines fall between the installed files and the
    // uninstaller path. An empty function writes nothing.
    if (f.recordedFilesNewestFirst) f.recordedFilesNewestFirst([&](std::wstring_view path) { w.entry(f, path); });
    if (f.listUninstaller && !f.uninstallerFullPath.empty()) w.line(f.uninstallerFullPath);
    for (const std::wstring& extra : f.extraFiles) w.entry(f, extra);
    // A pattern line ("<folder>\*.ini") would take a kept file along with the
    // others: the uninstaller is told which files to spare.
    if (std::any_of(f.extraFiles.begin(), f.extraFiles.end(), IsPatternLine))
        for (const std::wstring& keep : f.keepFiles) w.line(L"KEEP:" + base::TrimmedCopy(keep));
    if (!f.keptLogCopy.empty()) w.line(f.keptLogCopy);
    // The marker appears only when folders were created. Reverse creation order puts a folder made
    // inside another, which had to be created after it, before its parent.
    if (!f.createdFolders.empty()) {
        w.line(L"--SETUPCREATEDFOLDERSFLAG--");
        for (auto it = f.createdFolders.rbegin(); it != f.createdFolders.rend(); ++it) w.line(*it);
    }
    w.line(L"</UNINSTALLFILES>");
    w.empty();
}

void WriteRest(Writer& w, const UninstallDefinitionFacts& f) {
    w.line(L"<REGISTRY>");
    for (const std::wstring& line : f.registryLines) w.line(line);
    w.line(L"</REGISTRY>");
    w.empty();
    if (!f.runPrograms.empty()) {
        w.line(L"<RUNPROGRAMS>");
        for (const std::wstring& line : f.runPrograms) w.line(base::TrimmedCopy(line));
        w.line(L"</RUNPROGRAMS>");
        w.empty();
    }
    if (!f.parentFolders.empty()) {
        w.line(L"<REMOVEPROGRAMFOLDERS>");
        for (const std::wstring& folder : f.parentFolders) w.line(folder);
        w.line(L"</REMOVEPROGRAMFOLDERS>");
        w.empty();
    }
    // The suffix is untrimmed here, unlike VERSION: name "App" and suffix " 2.1" give "*****END OF
    // UNINSTALL DEFINITION FILE FOR App 2.1*****".
    w.line(L"*****END OF UNINSTALL DEFINITION FILE FOR " + f.programName + f.versionSuffix + L"*****");
}

}  // namespace

std::wstring ProductHeaderLine(std::wstring_view programName, std::wstring_view versionSuffix) {
    std::wstring text = L"*For " + std::wstring(programName) + std::wstring(versionSuffix);
    // "*For App 2.1" is 12 characters, so 51 blanks plus "*" make 64. Text of 64 or more gets a
    // single blank, and the line runs past the frame.
    const std::size_t blanks = text.size() < kHeaderWidth ? kHeaderWidth - 1 - text.size() : 1;
    return text + std::wstring(blanks, L' ') + L"*";
}

// The section order is the file's line order, because lines reach the sink as they are made.
std::vector<std::wstring> MakeUninstallDefinition(const UninstallDefinitionFacts& facts, const LineSink& write) {
    Writer w(write);
    WriteHeader(w, facts);
    WriteProgramInfo(w, facts);
    WriteMiscellaneous(w, facts);
    WriteUninstallFiles(w, facts);
    WriteRest(w, facts);
    return std::move(w.kept);
}

std::wstring UninstallDefinitionName(int number) {
    // 0 gives "KVXun.dat"; any other number is appended, so 7 gives "KVXun7.dat".
    return number == 0 ? std::wstring(L"KVXun.dat") : L"KVXun" + std::to_wstring(number) + L".dat";
}

}  // namespace records
