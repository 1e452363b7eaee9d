/*
 * Gathers the commands of the "ACLCUSTOMLINE:" lines and writes the permission tool to the
 * temporary folder only when there is at least one. It runs the tool once per command, waiting for
 * each run to end, and then deletes the tool. Lines with another key pass through untouched and in
 * their order, for the next handler.
 */
#include "permission_lines.h"

#include <windows.h>

#include "base/file_system.h"
#include "base/text.h"
#include "permission_tool.h"
#include "process_run.h"
#include "records/companions.h"

namespace uninstaller {

namespace {

constexpr std::wstring_view kKey = L"ACLCUSTOMLINE:";
// Marks a line the setup ran as the logged-on user; the uninstaller runs as
// whoever removes the program, and that is the account the line is for.
constexpr std::wstring_view kAsUser = L"<IMP>";

std::wstring ToolLogPath() { return base::TempFolder() + L"\\KVX-SetACLoutput-u.dat"; }

void RunTool(const std::wstring& tool, const std::wstring& arguments, UninstallLog& log) {
    // The tool writes its output to one fixed file in the temporary folder, which is deleted after
    // each run that started.
    std::wstring line = L"\"" + tool + L"\" " + arguments + L" -log \"" + ToolLogPath() + L"\"";
    const std::optional<DWORD> code = RunAndWaitForExit(line, CREATE_NO_WINDOW);
    if (!code) {
        log.Line(L"Permissions not changed, the tool could not start (Error #" + std::to_wstring(::GetLastError()) +
                 L"): " + arguments);
        return;
    }
    log.Line(L"Permissions (exit code " + std::to_wstring(*code) + L"): " + arguments);
    ::DeleteFileW(ToolLogPath().c_str());
}

}  // namespace

std::vector<std::wstring> RunPermissionLines(const std::vector<std::wstring>& lines, UninstallLog& log) {
    std::vector<std::wstring> rest;
    std::vector<std::wstring> commands;
    for (const std::wstring& line : lines) {
        if (!base::StartsWithNoCase(line, kKey)) {
            rest.push_back(line);
            continue;
        }
        // The key is matched without case, and the rest is trimmed, so "aclcustomline:  x " gives
        // "x".
        std::wstring command = base::TrimmedCopy(std::wstring_view(line).substr(kKey.size()));
        if (base::StartsWithNoCase(command, kAsUser)) command.erase(0, kAsUser.size());
        // A line with nothing after the key, or after the marker, is dropped: it is neither run
        // nor returned.
        if (!command.empty()) commands.push_back(command);
    }
    if (commands.empty()) return rest;
    if (!PlacePermissionTool()) {
        log.Line(L"Permissions not changed, the permission tool could not be written to the temporary folder");
        return rest;
    }
    const std::wstring tool = PermissionToolPath();
    for (const std::wstring& command : commands) RunTool(tool, command, log);
    ::DeleteFileW(tool.c_str());
    return rest;
}

}  // namespace uninstaller
