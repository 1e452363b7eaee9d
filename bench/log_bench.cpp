// How fast the installation log takes lines: 100,000 event lines (date,
// time and a file path, as the file phase writes them) in each encoding a
// definition can give the log, then the time to write out what is left.
// Usage: log_bench [lines]
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/file_system.h"
#include "engine/log.h"
#include "session/session.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One run uses a fresh session whose setup and temp folders are the bench folder. The log is
// opened by CreateLog with the given default code page. Writing the lines is timed apart from the
// last Flush.
void Run(const std::wstring& folder, std::int32_t codePage, const wchar_t* name, int lineCount,
         bool flushEveryThousand) {
    session::Session s;
    s.ProgramId = L"LogBench";
    s.SetupFolder = folder;
    s.TempFolder = folder;
    s.RunMode = definition::RunMode::Silent;
    s.files.SetDefaultCodePage(codePage);
    engine::CreateLog(s);

    LARGE_INTEGER start, written, flushed;
    ::QueryPerformanceCounter(&start);
    for (int i = 0; i < lineCount; ++i) {
        s.log.WriteEvent(L" - Installed file: C:\\Program Files (x86)\\Log Bench\\data\\file" +
                                      std::to_wstring(i) + L".dat (version 1.2.3.4, copied)");
        if (flushEveryThousand && i % 1000 == 999) s.log.Flush();
    }
    ::QueryPerformanceCounter(&written);
    s.log.Flush();
    ::QueryPerformanceCounter(&flushed);

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(s.LogPath.c_str(), GetFileExInfoStandard, &data);
    const double writeSeconds = Seconds(start, written);
    std::wprintf(L"%-8ls %-22ls %9.0f lines/s  %7.1f ms writing  %7.3f ms final flush  %6.1f MB\n",
                 name, flushEveryThousand ? L"flush every 1000 lines" : L"flush at the end",
                 lineCount / writeSeconds, writeSeconds * 1000.0, Seconds(written, flushed) * 1000.0,
                 static_cast<double>(data.nFileSizeLow) / (1024.0 * 1024.0));
    // The session's files are closed before the log file is deleted.
    s.files.CloseAll();
    base::DeleteFileQuietly(s.LogPath);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int lineCount = argc > 1 ? _wtoi(argv[1]) : 100000;
    wchar_t temp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    // The process id in the folder name keeps parallel runs apart.
    const std::wstring folder = std::wstring(temp) + L"kvx-log-bench-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    std::wprintf(L"%d log lines per run\n", lineCount);
    // Each of the three encodings runs first with only the final flush, then with periodic
    // flushes.
    for (bool everyThousand : {false, true}) {
        Run(folder, 1200, L"UTF-16", lineCount, everyThousand);
        Run(folder, 65001, L"UTF-8", lineCount, everyThousand);
        Run(folder, 0, L"ANSI", lineCount, everyThousand);
    }
    ::RemoveDirectoryW(folder.c_str());
    return 0;
}
