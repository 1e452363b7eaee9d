// Stage 1 as the real run does it: the values come from the shell, the
// registry, the clock and the environment of the user the installation is
// for.
#include "base/exit_codes.h"
#include "base/message_pump.h"
#include "session/placeholders.h"

#include <new>

#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"
#include "engine/well_known_folders.h"
#include "fileio/file_checks.h"
#include "session/abort.h"
#include "session/exit.h"
#include "machine/shell_folders.h"
#include "engine/user_context.h"

namespace session {

// A start-up step over the definition layer's parts.
using namespace definition;

namespace {


bool PathPresent(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

using base::PumpPendingMessages;

SYSTEMTIME ToSystemTime(const LocalTime& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    return st;
}

HKEY RootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::Users: return HKEY_USERS;
    case RegistryRoot::LocalMachine: break;
    }
    return HKEY_LOCAL_MACHINE;
}

// The user the installation is for, or (ownProfile) the account the
// process runs under, when the two differ.  Registry values are read as
// for the installation in both.
class SystemValues final : public PlaceholderValues {
public:
    SystemValues(Session& s, bool ownProfile) : s_(s), ownProfile_(ownProfile) {}

    std::wstring DesignatedTempFolder() override {
        // One try per pass: when no folder can be made, the placeholder
        // becomes "<FOLDERNOTFOUND>" instead of searching again line by line.
        if (!s_.DesignatedTempFolder.empty() || triedDesignated_) return s_.DesignatedTempFolder;
        triedDesignated_ = true;
        const std::wstring candidate = DesignatedTempCandidate(s_.TempFolder, PathPresent);
        if (candidate.empty()) return {};
        ::CreateDirectoryW(candidate.c_str(), nullptr);
        PumpPendingMessages();
        if (base::FolderExists(candidate)) s_.DesignatedTempFolder = candidate;
        return s_.DesignatedTempFolder;
    }

    LocalTime Now() override {
        SYSTEMTIME st;
        ::GetLocalTime(&st);
        return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    }

    std::wstring DateText(const LocalTime& time) override {
        const SYSTEMTIME st = ToSystemTime(time);
        wchar_t buffer[128];
        int n = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, 128);
        return n > 0 ? std::wstring(buffer) : std::wstring();
    }

    std::wstring TimeText(const LocalTime& time) override {
        const SYSTEMTIME st = ToSystemTime(time);
        wchar_t buffer[128];
        int n = ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, 128);
        return n > 0 ? std::wstring(buffer) : std::wstring();
    }

    std::wstring CurrentUser() override { return engine::ProcessAccountName(); }
    std::wstring LoggedOnUser() override { return engine::LoggedOnUserName(s_); }
    std::wstring SpecialFolder(int csidl) override {
        return ownProfile_ ? machine::SpecialFolder(csidl) : engine::LoggedOnUserSpecialFolder(s_, csidl);
    }
    bool FolderExists(const std::wstring& folder) override { return base::FolderExists(folder); }

    bool CanCreateFiles(const std::wstring& folder) override {
        return fileio::WriteTest(folder, fileio::WriteTestMode::File, s_.files.LongPathSupport());
    }

    std::optional<std::wstring> ReadRegistry(RegistryRoot root, const std::wstring& key,
                                             const std::wstring& valueName) override {
        return engine::ReadRegistryText(s_, RootKey(root), key, valueName);
    }

    std::wstring Environment(const std::wstring& name) override {
        return ownProfile_ ? engine::OwnEnvironment(name) : engine::LoggedOnUserEnvironment(s_, name);
    }

private:
    Session& s_;
    bool ownProfile_;
    bool triedDesignated_ = false;
};

PlaceholderInputs InputsOf(const Session& s) {
    PlaceholderInputs in;
    in.WindowsFolder = s.WindowsFolder;
    in.SystemFolder = s.SystemFolder;
    in.SystemFolder32 = s.SystemFolder32;
    // A package started with a definition named on its command line still
    // has its files beside the program.
    in.SetupFolder = base::WithoutTrailingBackslash(s.LauncherFolder.empty() ? s.SourceFolder
                                                                              : s.LauncherFolder);
    in.TempFolder = s.TempFolder;
    in.FontsFolder = s.FontsFolder;
    in.ProgramFilesFolder = s.ProgramFilesFolder;
    in.CommonFilesFolder = s.CommonFilesFolder;
    in.StandardUserInstall = s.AllowNonAdmin == 1 && !s.IsAdmin;
    in.NaBypassChecks = s.NaBypassChecks;
    in.FontNonAdmin = s.FontNonAdmin;
    in.OsMajor = s.os.OsMajor;
    return in;
}

[[noreturn]] void EndWithFolderError(Session& s, int errorNumber) {
    s.PendingMessage = L"Setup Error: An error occurred while working with the folders on your "
                       L"computer (correctfolders error).  Error Code: " +
                       std::to_wstring(errorNumber);
    session::ReportPendingMessage(s,
                                  L"An error occurred while working with the folders on your "
                                  L"computer (correctfolders error).",
                                  L"");
    session::ExitWith(s, base::kExitPlaceholderError);
}

}  // namespace

void ReplacePlaceholders(Session& s, int lines) {
    SystemValues values(s, lines == 1 && WorksAsLoggedOnUser(s));
    ReplacePlaceholders(s, lines, values);
}

void ReplacePlaceholders(Session& s, int lines, PlaceholderValues& values) {
    try {
        std::vector<std::wstring>& target =
            lines == 0 ? s.definition.lines : s.definition.upgradeFileLines;
        // The definition's own lines decide whether the run needs an
        // administrator's folders; the copy of the upgrade lines repeats them.
        bool needsAdminFolders = false;
        ReplaceStageOne(target, InputsOf(s), values, lines == 0 ? s.NeedsAdminFolders : needsAdminFolders);
    } catch (const base::RuntimeError& e) {
        EndWithFolderError(s, e.number());
    } catch (const std::bad_alloc&) {
        EndWithFolderError(s, 7);  // the run time's "Out of memory"
    }
}

}  // namespace session
