/*
 * Decides whether a standard user can install the package for themselves. Decide first picks a
 * per-user base folder: Program Files when files can be created there, else the user's local
 * application data. It then refuses when administrators' folders are needed, when a found
 * product's folder or any file target folder cannot be written, or when a registry statement
 * leaves HKEY_CURRENT_USER. Only after every check passes are the shortcuts moved to their
 * current-user form. Checks go through a StandardUserProbe so the system can be replaced;
 * SystemProbe asks the running machine.
 */
#include "engine/standard_user.h"

#include <shlobj.h>

#include <new>

#include "base/errors.h"
#include "base/text.h"
#include "fileio/file_checks.h"
#include "machine/shell_folders.h"
#include "engine/user_context.h"
#include "engine/well_known_folders.h"

namespace engine {

// A start-up step over the definition layer's parts.
using namespace definition;

namespace {


class SystemProbe final : public StandardUserProbe {
public:
    explicit SystemProbe(RunState& s) : s_(s) {}
    bool CanCreateFiles(const std::wstring& folder) override {
        return fileio::WriteTest(folder, fileio::WriteTestMode::File, s_.files.LongPathSupport());
    }
    std::wstring UserSpecialFolder(int csidl) override {
        return engine::LoggedOnUserSpecialFolder(s_, csidl);
    }
    std::wstring SpecialFolder(int csidl) override { return machine::SpecialFolder(csidl); }

private:
    RunState& s_;
};

bool WritableTarget(const RunState& s, const std::wstring& folder, StandardUserProbe& probe) {
    // With FontNonAdmin set, targets inside the fonts folder count as writable without a test.
    if (s.FontNonAdmin && base::IsPathInside(folder, s.FontsFolder)) return true;
    return probe.CanCreateFiles(folder);
}

// The hive a statement's key names, as the registry phase reads it: the
// first of the hive names that the key contains.
bool UnderCurrentUser(std::wstring_view key) {
    for (const wchar_t* hive : {L"HKEY_LOCAL_MACHINE", L"HKEY_CURRENT_USER", L"HKEY_CLASSES_ROOT",
                                L"HKEY_USERS"}) {
        // The hive list's order decides, not the text's:
        // "HKEY_CURRENT_USER\Software\HKEY_LOCAL_MACHINE" matches HKEY_LOCAL_MACHINE first and so
        // counts as outside the current user.
        if (base::ContainsNoCase(key, hive)) return std::wstring_view(hive) == L"HKEY_CURRENT_USER";
    }
    return false;  // no hive named: the key lies under HKEY_LOCAL_MACHINE
}

bool AllFileTargetsWritable(const RunState& s, StandardUserProbe& probe) {
    for (const FileItem& file : s.items.InstallFiles) {
        // Targets without a path, and those under the program folder, are skipped; the program
        // folder lies below the base folder chosen earlier.
        if (file.TargetPath.empty() || base::ContainsNoCase(file.TargetPath, L"<PROGRAMFOLDER>"))
            continue;
        const std::size_t slash = file.TargetPath.rfind(L'\\');
        // A target with no backslash is tested with an empty folder.
        const std::wstring folder =
            slash == std::wstring::npos ? std::wstring() : file.TargetPath.substr(0, slash);
        if (!WritableTarget(s, folder, probe)) return false;
    }
    return true;
}

bool AllStatementsUnderCurrentUser(const RunState& s) {
    for (const auto* list : {&s.items.DeleteValueStatements, &s.items.DeleteKeyStatements,
                             &s.items.CreateKeyStatements, &s.items.SetKeyValueStatements}) {
        for (const RegistryStatement& statement : *list)
            if (!UnderCurrentUser(statement.Key)) return false;
    }
    return true;
}

bool Decide(RunState& s, StandardUserProbe& probe) {
    if (s.NeedsAdminFolders) return false;
    // PerUserBaseFolder is set here and stays set even when a later check returns false.
    if (probe.CanCreateFiles(s.ProgramFilesFolder))
        s.PerUserBaseFolder = s.ProgramFilesFolder;
    else
        s.PerUserBaseFolder = base::WithoutTrailingBackslash(probe.UserSpecialFolder(CSIDL_LOCAL_APPDATA));
    if (s.PerUserBaseFolder.empty()) return false;
    if (!s.FoundProduct.empty() && !s.FoundFolder.empty() && !probe.CanCreateFiles(s.FoundFolder))
        return false;
    // NaBypassChecks skips both the file and the registry checks, but not the base folder or
    // found-product checks.
    if (!s.NaBypassChecks && !AllFileTargetsWritable(s, probe)) return false;
    if (!s.NaBypassChecks && !AllStatementsUnderCurrentUser(s)) return false;
    // Reached only when every check has passed, so a refused install leaves the links unchanged.
    if (!s.items.Links.empty())
        ChangeLinkScope(s.items, 1, [&probe](int csidl) { return probe.SpecialFolder(csidl); });
    return true;
}

}  // namespace

bool CanInstallAsStandardUser(RunState& s, StandardUserProbe& probe) {
    try {
        // Any RuntimeError or allocation failure during the checks means the installation is not
        // done as a standard user.
        return Decide(s, probe);
    } catch (const base::RuntimeError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CanInstallAsStandardUser(RunState& s) {
    SystemProbe probe(s);
    return CanInstallAsStandardUser(s, probe);
}

}  // namespace engine
