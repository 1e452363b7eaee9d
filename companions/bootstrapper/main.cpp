// The bootstrapper of a one-file package: checks the archive it carries,
// unpacks it into a private folder under the user's temporary folder,
// runs the Setup.exe in it with "/BS" and the user's switches, starts the
// program Setup.exe hands back as the user, removes the folder and ends
// with Setup.exe's exit code.
#include <windows.h>

#include <cwctype>
#include <memory>
#include <string>

#include "archive.h"
#include "base/command_line_text.h"
#include "base/dynamic_api.h"
#include "base/exit_codes.h"
#include "decimal_text.h"
#include "failure_report.h"
#include "private_folder.h"
#include "progress_window.h"
#include "setup_launch.h"

namespace {

using namespace bundle;

// Below this much work (checking plus unpacking) there is no window at all.
constexpr std::uint64_t kProgressFrom = 16ull * 1024 * 1024;

// The command line after the program's own name, passed on to Setup.exe as it is.
std::wstring CommandTail() {
    std::wstring_view tail = base::ArgumentsAfterProgramName(::GetCommandLineW());
    const std::size_t first = tail.find_first_not_of(L" \t");
    return std::wstring(first == std::wstring_view::npos ? std::wstring_view{} : tail.substr(first));
}

// Setup.exe's own test: the switch anywhere in the command line, any case.
bool HasSwitch(const std::wstring& text, const wchar_t* name) {
    std::wstring upper = text;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    return upper.find(name) != std::wstring::npos;
}

std::wstring ProgramPath() {
    std::wstring path(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path;
}

std::wstring FileName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

class Run {
public:
    Run() : program_(ProgramPath()), name_(FileName(program_)), switches_(CommandTail()) {
        silent_ = HasSwitch(switches_, L"/SILENT") || HasSwitch(switches_, L"/VERYSILENT") ||
                  HasSwitch(switches_, L"/QUIET");
    }

    int Go() {
        Archive archive;
        if (const int failure = Check(archive)) return failure;
        RemoveAbandonedFolders();
        std::wstring folder;
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (const DWORD error = CreatePrivateFolder(folder, lock)) {
            return Fail(base::kExitStartupError, L"Cannot create the setup folder",
                        L"The setup files cannot be unpacked: no folder can be made for them in the temporary "
                        L"folder (system error " + DecimalText(error) + L").");
        }
        DWORD error = 0;
        std::wstring failedFile;
        const bool unpacked = archive.Unpack(folder, Progress(), error, failedFile);
        window_.reset();
        if (!unpacked) {
            RemovePrivateFolder(folder, lock);
            if (error == 0)
                return Fail(base::kExitDefinitionMissing, L"Setup file damaged",
                            name_ + L" is damaged: the unpacked file \"" + failedFile +
                                L"\" differs from the one it was made from. Please download it again.");
            const bool full = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
            return Fail(full ? base::kExitNoDiskSpace : base::kExitStartupError, L"Cannot unpack the setup files",
                        L"The setup files cannot be unpacked into " + folder + L" (\"" + failedFile +
                            L"\", system error " + DecimalText(error) + L")" +
                            (full ? L": the disk is full." : L"."));
        }
        // An old hand-off left by another run must not start a program now.
        ::DeleteFileW(HandOffFile().c_str());
        DWORD exitCode = 0;
        error = RunSetup(folder, switches_, exitCode);
        int result = static_cast<int>(exitCode);
        if (error == ERROR_CANCELLED) {
            result = base::kExitCancelled;  // the user declined the elevation prompt
        } else if (error != ERROR_SUCCESS) {
            result = Fail(base::kExitStartupError, L"Cannot start the setup",
                          L"The setup program cannot be started (system error " + DecimalText(error) + L").");
            RemovePrivateFolder(folder, lock);
            return result;
        }
        const auto target = TakeHandOff();
        // The folder goes first: the program started next must not hold it
        // (as its current folder, say) and keep it from being removed.
        RemovePrivateFolder(folder, lock);
        if (target) OpenHandedProgram(*target);
        return result;
    }

private:
    int Check(Archive& archive) {
        switch (archive.Open(program_, Progress())) {
        case ArchiveState::Good:
            return 0;
        case ArchiveState::Missing:
            return Fail(base::kExitDefinitionMissing, L"No package in the setup file",
                        name_ + L" carries no package to install.");
        case ArchiveState::Truncated:
            return Fail(base::kExitDefinitionMissing, L"Setup file incomplete",
                        name_ + L" is incomplete: " + DecimalText(archive.missingBytes()) +
                            L" bytes are missing from its end, so the download was probably cut short. "
                            L"Please download it again.");
        case ArchiveState::Damaged:
            if (!archive.indexFault().empty())
                return Fail(base::kExitDefinitionMissing, L"Setup file damaged",
                            name_ + L" is damaged: in its list of files, " + archive.indexFault() +
                                L". Nothing was unpacked.");
            return Fail(base::kExitDefinitionMissing, L"Setup file damaged",
                        name_ + L" is damaged: its contents differ from what was recorded when it was made. "
                                L"Please download it again.");
        case ArchiveState::Unreadable:
            break;
        }
        return Fail(base::kExitDefinitionMissing, L"Setup file unreadable",
                    name_ + L" cannot be read (system error " + DecimalText(::GetLastError()) + L").");
    }

    ProgressFn Progress() {
        return [this](std::uint64_t done, std::uint64_t total) {
            if (silent_ || total < kProgressFrom) return;
            if (!window_) window_ = std::make_unique<ProgressWindow>(name_);
            window_->Show(done, total);
        };
    }

    int Fail(int code, const std::wstring& shortReason, const std::wstring& detail) {
        window_.reset();
        ReportFailure(silent_, name_, shortReason, detail);
        return code;
    }

    std::wstring program_, name_, switches_;
    bool silent_ = false;
    std::unique_ptr<ProgressWindow> window_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Downloads land beside other files: no DLL is ever taken from the
    // program's folder, the current folder or the unpacked folder.
    base::HardenDllSearch();
    // Nothing is opened relative to the current folder, and programs started
    // from here must not hold the download folder (or the unpacked one).
    wchar_t system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    if (n > 0 && n < MAX_PATH) ::SetCurrentDirectoryW(system);
    return Run().Go();
}
