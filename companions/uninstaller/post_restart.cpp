#include "post_restart.h"

#include <windows.h>

#include <vector>

#include "base/errors.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "fileio/text_files.h"
#include "journal/stored_forms.h"
#include "journal/undo.h"

namespace uninstaller {

namespace {

std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(L"\r\n", start);
        lines.push_back(base::TrimmedCopy(std::wstring_view(text).substr(start, end == std::wstring::npos ? end : end - start)));
        if (end == std::wstring::npos) break;
        start = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace

bool RegisterAfterRestart(const std::wstring& folder, UninstallLog& log) {
    std::vector<std::wstring> lines;
    try {
        fileio::TextFiles files;
        lines = SplitLines(files.GetContents(base::JoinPath(folder, L"KVXregisf.dat"), fileio::kCodePageAuto).text);
    } catch (const base::RuntimeError& error) {
        log.Line(L"Registration list could not be read (Error #" + std::to_wstring(error.number()) + L"): " + folder);
        return false;
    }
    if (lines.size() < 2) return false;
    const std::wstring programId = lines[1];
    const auto logLine = [&log](const std::wstring& text) { log.Line(text); };
    for (std::size_t i = 2; i < lines.size(); ++i) {
        // The list's lines carry the marks of the file list.
        const journal::Change file = journal::ParseFileLine(lines[i]);
        if (file.registered) journal::RunRegistrationTool(file.path, file.view == 64, false, logLine);
    }
    base::RemoveFolderTree(folder);
    base::RegKey runOnce;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUNONCE", 0, KEY_SET_VALUE,
                        runOnce.put()) == ERROR_SUCCESS)
        ::RegDeleteValueW(runOnce.get(), (L"KVXRegMod" + programId).c_str());
    log.Line(L"Registered after restart; helper tasks \"KVX Setup Installer Helper for " + programId +
             L"-1/-2\" are left to the Task Scheduler work: " + folder);
    return true;
}

}  // namespace uninstaller
