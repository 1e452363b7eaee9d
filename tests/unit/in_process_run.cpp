/*
 * Runs Setup inside the test process and reads back what it leaves behind. Package makes a folder
 * named for this process and the given name under the temporary folder, points TEMP and TMP at its
 * own temp subfolder, and restores both variables and the current folder when it is destroyed. Run
 * hands RunSetup a Session whose fixed waits only pump messages. EntryValue, RunAndWait and
 * RemoveInstalled read an Add/Remove Programs entry and run its removal. WindowWatch hooks window
 * creation on this thread and keeps the class names it sees.
 */
#include "in_process_run.h"

#include <windows.h>

#include <algorithm>

#include "base/file_system.h"
#include "base/waits.h"
#include "base/silent_report.h"
#include "records/companions.h"
#include "fileio_test_support.h"
#include "session/session.h"
#include "session/setup_run.h"

namespace in_process {

namespace {

// Returns empty when the variable is unset or does not fit the buffer; the destructor then deletes
// the variable instead of setting it to empty text.
std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(buffer, n) : std::wstring();
}

std::wstring CurrentFolder() {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH * 2, buffer);
    return std::wstring(buffer, n);
}

std::wstring ModulePath() {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
    return std::wstring(buffer, n);
}

// The first call measures the UTF-8 length and the second fills the string, with no byte-order
// mark; empty text gives size 0 and an empty result.
std::string Utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

// The run's fixed waits (the progress shown for a minimum time, the pauses
// after ending programs) cost a test only time: its windows still get
// their events.
class NoFixedWaits final : public base::Waits {
public:
    explicit NoFixedWaits(base::Waits& loop) : loop_(loop) {}
    void Pump() override { loop_.Pump(); }
    // Each wait ends after one pump whatever its length, so windows still get their messages but
    // no time passes.
    void Wait(DWORD) override { loop_.Pump(); }

private:
    base::Waits& loop_;
};

}  // namespace

// The old TEMP, TMP and current folder are read in the initializer list, before the body changes
// TEMP. For process 1234 and name "dotdot" the folder is <temp>\kvx-inproc-1234-dotdot; any
// leftover of that name is removed first.
Package::Package(const std::wstring& name)
    : oldTemp_(Environment(L"TEMP")), oldTmp_(Environment(L"TMP")), oldCurrent_(CurrentFolder()) {
    folder_ = base::TempFolder() + L"\\kvx-inproc-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + name;
    base::RemoveFolderTree(folder_);
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    temp_ = folder_ + L"\\temp";
    ::CreateDirectoryW(temp_.c_str(), nullptr);
    ::SetEnvironmentVariableW(L"TEMP", temp_.c_str());
    ::SetEnvironmentVariableW(L"TMP", temp_.c_str());
}

Package::~Package() {
    // The run made the package folder its current folder.
    ::SetCurrentDirectoryW(oldCurrent_.c_str());
    ::SetEnvironmentVariableW(L"TEMP", oldTemp_.empty() ? nullptr : oldTemp_.c_str());
    ::SetEnvironmentVariableW(L"TMP", oldTmp_.empty() ? nullptr : oldTmp_.c_str());
    base::RemoveFolderTree(folder_);
}

void Package::WriteDefinition(const std::wstring& text) const {
    WriteFile(L"bp-kvxsetflag.dat", "");
    WriteFile(L"KVXset.dat", Utf8(text));
}

void Package::WriteFile(const std::wstring& relative, const std::string& bytes) const {
    fileio_test::WriteRaw(folder_ + L"\\" + relative, bytes);
}

void Package::PlaceUninstaller() const {
    // Joining the empty wide literal with the macro's literal makes the path wide; forward slashes
    // become backslashes for CopyFileW.
    std::wstring shipped = L"" SHIPPED_UNINSTALLER;
    std::replace(shipped.begin(), shipped.end(), L'/', L'\\');
    ::CopyFileW(shipped.c_str(), Path(records::kUninstallerFileBeside).c_str(), FALSE);
}

int Package::Run(const std::wstring& switches) const {
    ::DeleteFileW((temp_ + L"\\" + base::kSilentReportName).c_str());
    session::Session s;
    NoFixedWaits noFixedWaits(s.events);
    s.waits = &noFixedWaits;
    s.Instance = ::GetModuleHandleW(nullptr);
    // Argument zero is this test program quoted, then the definition path, then the switches.
    return session::RunSetup(s, L"\"" + ModulePath() + L"\" " + folder_ + L"\\KVXset.dat " + switches);
}

std::wstring EntryValue(const std::wstring& entry, const wchar_t* name) {
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + entry;
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &handle) != ERROR_SUCCESS)
        return {};
    wchar_t text[1024] = {};
    // One character is held back so the zeroed buffer always ends in a terminator; a longer value
    // fails the query and gives empty text.
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status = ::RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    ::RegCloseKey(handle);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::wstring(text) : std::wstring();
}

// The command is taken by value because CreateProcessW needs a writable buffer. A process that
// cannot start returns the Win32 error instead of an exit code.
unsigned long RunAndWait(std::wstring command) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return ::GetLastError();
    ::CloseHandle(pi.hThread);
    ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    return code;
}

void RemoveInstalled(const std::wstring& entry) {
    const std::wstring removal = EntryValue(entry, L"QuietUninstallString");
    if (!removal.empty()) RunAndWait(removal);
}

namespace {

// The hook procedure and WindowWatch share this state, so only one watch can be live at a time.
std::vector<std::wstring>* madeWindows = nullptr;
HHOOK watchHook = nullptr;

LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    // Windows whose parent is HWND_MESSAGE are skipped. The class name comes from the window, or
    // else from lpszClass when its high word is nonzero, meaning it is a string pointer and not an
    // atom.
    if (code == HCBT_CREATEWND && madeWindows && !(create->lpcs && create->lpcs->hwndParent == HWND_MESSAGE)) {
        wchar_t name[256] = {};
        if (!::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 256) && create->lpcs &&
            HIWORD(reinterpret_cast<ULONG_PTR>(create->lpcs->lpszClass)) != 0)
            ::lstrcpynW(name, create->lpcs->lpszClass, 256);
        // COM's hidden window of a single-threaded apartment is never shown
        // to anybody (Wine does not make it message-only).
        if (std::wstring(name) != L"OleMainThreadWndClass") madeWindows->push_back(name);
    }
    return ::CallNextHookEx(watchHook, code, wParam, lParam);
}

}  // namespace

WindowWatch::WindowWatch() {
    madeWindows = new std::vector<std::wstring>();
    // The hook is set for the current thread only, so windows made on other threads are not seen.
    watchHook = ::SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, ::GetCurrentThreadId());
}

WindowWatch::~WindowWatch() {
    if (watchHook) ::UnhookWindowsHookEx(watchHook);
    watchHook = nullptr;
    delete madeWindows;
    madeWindows = nullptr;
}

std::vector<std::wstring> WindowWatch::Made() const { return madeWindows ? *madeWindows : std::vector<std::wstring>{}; }

std::vector<std::wstring> Package::SilentReport() const {
    const fileio::Bytes bytes = fileio_test::ReadRaw(temp_ + L"\\" + base::kSilentReportName);
    // The bytes are read as UTF-16 little-endian and an odd trailing byte is dropped, so 7 bytes
    // give 3 characters.
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(text.size() * sizeof(wchar_t)),
              reinterpret_cast<std::uint8_t*>(text.data()));
    if (!text.empty() && text.front() == L'\xFEFF') text.erase(0, 1);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    // The loop splits on CRLF, and a final CRLF adds no empty line: "a\r\nb" gives {"a","b"},
    // "a\r\n" gives {"a"}, and an empty file gives none.
    while (start < text.size()) {
        const std::size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
    return lines;
}

}  // namespace in_process
