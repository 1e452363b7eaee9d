// The Windows half of bench/wizard_response_bench.sh: starts Setup.exe on a
// package of one large file, presses the wizard's Next, and while the file
// is copied sends the window WM_NULL again and again, timing each answer and
// reading the progress bar.  Prints the figures; nothing passes or fails.
//
//   wizard_response_bench.exe <Setup.exe> <installation folder> <file name> <file bytes>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "fixture/responsiveness.h"

namespace {

// Search state shared with the window callbacks through LPARAM: the owning process, the caption
// wanted, and the window found, which stays null if none matches.
struct Search {
    DWORD processId;
    const wchar_t* text;  // caption (top-level: part of the title), '&' ignored
    HWND found = nullptr;
};

// Reads up to 511 characters of the caption and drops every '&', so the menu-key marker in "&Next
// >" still matches "Next >".
std::wstring Caption(HWND window) {
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    std::wstring plain;
    for (const wchar_t* c = text; *c; ++c)
        if (*c != L'&') plain += *c;
    return plain;
}

// A top-level window matches when it belongs to the process, is visible, and its title contains
// the text. Returning FALSE stops EnumWindows at the first match.
BOOL CALLBACK FindTopLevel(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !::IsWindowVisible(window)) return TRUE;
    if (Caption(window).find(search->text) == std::wstring::npos) return TRUE;
    search->found = window;
    return FALSE;
}

// A child matches only on an exact caption. EnumChildWindows also visits children of children.
BOOL CALLBACK FindChild(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (!::IsWindowVisible(window) || Caption(window) != search->text) return TRUE;
    search->found = window;
    return FALSE;
}

// Polls every 50 ms. A limit of 60,000 ms allows 1,201 tries, and the time spent enumerating adds
// to the real wait. Returns null when nothing matched in time.
HWND WaitForWindow(DWORD processId, const wchar_t* title, HWND parent, DWORD milliseconds) {
    for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
        Search search{processId, title};
        if (parent) ::EnumChildWindows(parent, FindChild, reinterpret_cast<LPARAM>(&search));
        else ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        ::Sleep(50);
    }
    return nullptr;
}

// -1 while the file does not exist, which the watch conditions below treat as not yet copying.
std::int64_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct PlainCopy {
    std::wstring source, target;
};

// Thread body: copies one file and ends, which signals the thread handle.
DWORD WINAPI RunPlainCopy(LPVOID data) {
    auto* copy = static_cast<PlainCopy*>(data);
    ::CopyFileW(copy->source.c_str(), copy->target.c_str(), FALSE);
    return 0;
}

// The same file copied by a second thread of this program while its first
// thread only waits 10 ms at a time: the longest wait is what the machine
// (its load, its disk, Wine) costs any waiting thread during such a copy.
double LongestWaitBesidePlainCopy(const std::wstring& source, const std::wstring& target) {
    // copy lives on this stack, which is safe because the loop below only returns after the thread
    // has ended.
    PlainCopy copy{source, target};
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    HANDLE thread = ::CreateThread(nullptr, 0, RunPlainCopy, &copy, 0, nullptr);
    double longest = 0;
    for (;;) {
        LARGE_INTEGER before, after;
        ::QueryPerformanceCounter(&before);
        // Every 10 ms wait is timed, including the last one, which returns as soon as the thread
        // ends.
        const DWORD waited = ::WaitForSingleObject(thread, 10);
        ::QueryPerformanceCounter(&after);
        const double ms =
            static_cast<double>(after.QuadPart - before.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
        if (ms > longest) longest = ms;
        // Any result other than a timeout ends the loop, a failed wait included.
        if (waited != WAIT_TIMEOUT) break;
    }
    ::CloseHandle(thread);
    ::DeleteFileW(target.c_str());
    return longest;
}

}  // namespace

// Exits with 2 on wrong arguments and 1 when Setup.exe or its wizard does not come up.
int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fwprintf(stderr, L"usage: wizard_response_bench <Setup.exe> <folder> <file name> <bytes>\n");
        return 2;
    }
    const std::wstring setup = argv[1], folder = argv[2], copy = folder + L"\\" + argv[3];
    const std::int64_t bytes = std::wcstoll(argv[4], nullptr, 10);
    // Everything before the last backslash; the payload file is taken from the same folder as
    // Setup.exe.
    const std::wstring workingFolder = setup.substr(0, setup.rfind(L'\\'));
    // The plain copy runs before Setup.exe starts, so the two copies do not compete. Its target
    // sits beside the installation folder with ".plain" added, and it is deleted afterwards.
    const double machineWait = LongestWaitBesidePlainCopy(workingFolder + L"\\" + argv[3], folder + L".plain");
    // No /SILENT here, so the wizard shows and can be watched.
    std::wstring commandLine = L"\"" + setup + L"\" /D=\"" + folder + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, workingFolder.c_str(),
                          &startup, &process)) {
        std::fwprintf(stderr, L"cannot start %ls\n", setup.c_str());
        return 1;
    }
    // A zero timeout only checks whether Setup.exe has ended, without waiting.
    const auto ended = [&] { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; };
    HWND wizard = WaitForWindow(process.dwProcessId, L"Install", nullptr, 60000);
    HWND next = wizard ? WaitForWindow(process.dwProcessId, L"Next >", wizard, 20000) : nullptr;
    if (!next) {
        std::fwprintf(stderr, L"the wizard did not come\n");
        ::TerminateProcess(process.hProcess, 1);
        return 1;
    }
    // The same look at the idle wizard first: what the machine's load alone
    // costs an answer.
    const DWORD idleStart = ::GetTickCount();
    // Watches the idle wizard for 5 s, marking every look as taken during the copy, so the
    // copy-time figures have a baseline.
    const e2e::WindowWatch idle = e2e::WatchWindow(
        wizard, [&] { return ::GetTickCount() - idleStart > 5000; }, [] { return true; });
    ::PostMessageW(next, BM_CLICK, 0, 0);
    // The watch ends once the file reaches full size or Setup.exe ends. A look counts as during
    // the copy while the file exists and is still short of full size.
    const e2e::WindowWatch watch = e2e::WatchWindow(
        wizard, [&] { return SizeOf(copy) == bytes || ended(); },
        [&] {
            const std::int64_t size = SizeOf(copy);
            return size > 0 && size < bytes;
        });
    // Waits up to five minutes for the finish screen's OK. Without it, Setup.exe may still be
    // running after the 60 s wait, and the exit code then reads as STILL_ACTIVE.
    HWND ok = WaitForWindow(process.dwProcessId, L"OK", wizard, 300000);
    if (ok) ::PostMessageW(ok, BM_CLICK, 0, 0);
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);

    int looksDuring = 0, slow = 0;
    double firstDuring = -1, lastDuring = 0;
    std::vector<double> answers;
    std::wstring positions, slowLooks;
    // -1 matches no bar position, so the first look is always recorded.
    int last = -1;
    for (const e2e::WindowLook& look : watch.looks) {
        looksDuring += look.during;
        if (look.during) {
            // -1 marks that no look during the copy has been seen yet.
            if (firstDuring < 0) firstDuring = look.atMs;
            lastDuring = look.atMs;
            answers.push_back(look.answerMs);
        }
        // Looks answered in over 100 ms are listed with their time, and a '*' marks those during
        // the copy.
        if (look.answerMs > 100) {
            ++slow;
            slowLooks += L" " + std::to_wstring(static_cast<int>(look.answerMs)) + L" ms at " +
                         std::to_wstring(static_cast<int>(look.atMs)) + L" ms" + (look.during ? L"*;" : L";");
        }
        // Only changes are recorded: bar readings 0, 0, 3, 3, 7 give "0 3 7".
        if (look.bar == last) continue;
        last = look.bar;
        positions += (positions.empty() ? L"" : L" ") + std::to_wstring(look.bar) + (look.during ? L"*" : L"");
    }
    std::wprintf(L"file: %.0f MB; exit code %lu; finish screen %ls\n", static_cast<double>(bytes) / 1048576.0,
                 exitCode, ok ? L"reached" : L"NOT reached");
    std::wprintf(L"looks at the window: %zu, %d of them while the file was being copied\n", watch.looks.size(),
                 looksDuring);
    std::sort(answers.begin(), answers.end());
    // Index is p × (n − 1) rounded down: with 200 answers the 99th percentile is element 197, and
    // the median element 99. With no answers both are 0.
    const auto percentile = [&](double p) {
        return answers.empty() ? 0.0 : answers[static_cast<std::size_t>(p * static_cast<double>(answers.size() - 1))];
    };
    std::wprintf(L"copy watched for %.0f ms; answers while copying: median %.1f ms, 99th percentile %.1f ms\n",
                 firstDuring < 0 ? 0.0 : lastDuring - firstDuring, percentile(0.5), percentile(0.99));
    int idleSlow = 0;
    // A bool adds 1 for each idle look answered in over 100 ms.
    for (const e2e::WindowLook& look : idle.looks) idleSlow += look.answerMs > 100;
    std::wprintf(L"idle wizard before Next, for comparison: %zu looks, longest answer %.1f ms, %d above 100 ms\n",
                 idle.looks.size(), idle.longestAnswerMs(false), idleSlow);
    std::wprintf(L"for comparison, a thread of a plain program waiting 10 ms at a time while a second thread "
                 L"copies the same file: longest wait %.1f ms\n",
                 machineWait);
    std::wprintf(L"answers above 100 ms: %d (* = while copying):%ls\n", slow, slowLooks.c_str());
    // longestAnswerMs takes true for the copy only and false for every look.
    std::wprintf(L"longest answer while copying: %.1f ms; over the whole watch: %.1f ms\n",
                 watch.longestAnswerMs(true), watch.longestAnswerMs(false));
    std::wprintf(L"answers while copying: %d; bar positions while copying: %d\n", watch.answersDuring(),
                 watch.barPositionsDuring());
    std::wprintf(L"bar positions in order (* = while copying): %ls\n", positions.c_str());
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // Returns 0 whatever the figures, as the program only reports.
    return 0;
}
