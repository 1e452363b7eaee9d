/*
 * Runs a self-extracting package silently in three steps. It extracts the package into a fresh
 * temporary folder, writes a configuration file there, then starts the extracted setup with that
 * file. Once the folder exists it is removed whatever happens. A failed extraction or a failed
 * configuration write returns a default-constructed result instead of setup's.
 */
#include "engine/office_silent.h"

#include "base/errors.h"
#include "base/file_system.h"
#include "base/text.h"

namespace engine {

std::wstring OfficeSilentConfiguration() {
    return L"<Configuration Product=\"*\">\r\n"
           L"<Display Level=\"none\" CompletionNotice=\"no\" SuppressModal=\"yes\" AcceptEula=\"yes\" />\r\n"
           L"<Setting Id=\"SETUP_REBOOT\" Value=\"NEVER\" />\r\n"
           L"</Configuration>\r\n";
}

machine::LaunchResult RunOfficePackageSilently(RunState& s, const machine::LaunchRequest& request) {
    machine::LaunchResult failed;
    std::wstring folder;
    // Tries KVXTFT1-1 through KVXTFT1-3000 and takes the first name that is neither a folder nor a
    // file. If all are taken, or creation fails, nothing is run.
    for (int n = 1; n <= 3000 && folder.empty(); ++n) {
        const std::wstring candidate = base::JoinPath(s.TempFolder, L"KVXTFT1-" + std::to_wstring(n));
        if (!base::FolderExists(candidate) && !base::FileExistsPlain(candidate)) folder = candidate;
    }
    if (folder.empty() || !::CreateDirectoryW(folder.c_str(), nullptr)) return failed;
    // When the marker starts the program text, the package path comes from the arguments.
    // Otherwise it is the program text before the marker.
    const std::size_t marker = base::FindNoCase(request.program, kOfficeSilentMarker);
    const std::wstring package = base::TrimmedCopy(marker > 0 ? std::wstring_view(request.program).substr(0, marker)
                                                              : std::wstring_view(request.arguments));
    machine::LaunchRequest extract;
    extract.program = package;
    extract.arguments = L"/extract:\"" + folder + L"\" /quiet";
    extract.method = machine::LaunchMethod::Direct;
    machine::LaunchResult result = RunProgram(s, extract);
    try {
        if (!result.started) throw base::RuntimeError(75, L"RunProgram", L"extraction failed");
        const int slot = s.files.FreeSlot();
        s.files.OpenForOutput(base::JoinPath(folder, L"config.xml"), slot, 0, false);
        s.files.WriteText(slot, OfficeSilentConfiguration(), 0, false);
        s.files.Close(slot);
        machine::LaunchRequest setup;
        setup.program = base::JoinPath(folder, L"setup.exe");
        setup.arguments = L"/config config.xml";
        // Setup runs in the extracted folder, so its relative config.xml argument resolves there.
        setup.folder = folder;
        setup.method = machine::LaunchMethod::Direct;
        result = RunProgram(s, setup);
    } catch (const base::RuntimeError&) {
        result = failed;
    }
    base::RemoveFolderTree(folder);
    return result;
}

}  // namespace engine
