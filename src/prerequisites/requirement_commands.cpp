/*
 * Starts a prerequisite's programs with each program's own folder as the working folder, then
 * makes the setup folder the working folder again, and splits a run list into its commands.
 * RunInProgramFolder always waits for the program, so the setup folder is restored only after the
 * program has finished.
 */
#include "prerequisites/requirement_commands.h"

#include "base/text.h"

namespace prerequisites {

machine::LaunchResult RunInProgramFolder(RequirementContext& c, machine::ProgramLauncher& launcher, machine::LaunchRequest request) {
    const std::size_t slash = request.program.rfind(L'\\');
    // With no folder given, the folder is taken from the program path: for C:\Pkg\inst.exe it is
    // C:\Pkg. A program without a backslash leaves the working folder as it is.
    if (request.folder.empty() && slash != std::wstring::npos) request.folder = request.program.substr(0, slash);
    if (!request.folder.empty()) ::SetCurrentDirectoryW(request.folder.c_str());
    request.wait = true;
    request.show = machine::kShowAutomatic;
    request.method = machine::LaunchMethod::ShellWithHandle;
    const machine::LaunchResult result = launcher.Launch(request);
    ::SetCurrentDirectoryW(c.folders.setup.c_str());
    return result;
}

std::vector<std::wstring> SplitRunList(const std::wstring& runList) {
    std::vector<std::wstring> commands;
    std::size_t start = 0;
    // The condition uses <= so that the text after the last marker is still read. Once start
    // passes the end, the loop stops.
    while (start <= runList.size()) {
        std::size_t end = base::FindNoCase(runList, L"<RUN>", start);
        if (end == std::wstring::npos) end = runList.size();
        std::wstring command = base::TrimmedCopy(std::wstring_view(runList).substr(start, end - start));
        if (!command.empty()) commands.push_back(std::move(command));
        // This skips the five characters of "<RUN>". With no marker left, end is the size, so
        // start goes past it. Example: "a.exe<RUN> <RUN>b.exe" gives a.exe, then a blank command
        // that is dropped, then b.exe.
        start = end + 5;
    }
    return commands;
}

}  // namespace prerequisites
