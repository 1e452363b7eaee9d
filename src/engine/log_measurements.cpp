/*
 * Answers the header's direct questions to Windows: the C run-time library's file version, and a
 * file's existence and size. Each query gives an empty or false answer instead of failing.
 */
#include "engine/log_measurements.h"

#include <windows.h>

#include "fileio/file_checks.h"
#include "fileio/file_version.h"
#include "fileio/long_path.h"
#include "engine/log_texts.h"

namespace engine {

std::wstring RuntimeLibraryVersion() {
    HMODULE runtime = ::GetModuleHandleW(L"msvcrt.dll");
    if (runtime == nullptr) return {};
    wchar_t path[MAX_PATH + 1];
    DWORD n = ::GetModuleFileNameW(runtime, path, MAX_PATH + 1);
    // A result of MAX_PATH + 1 means the name was cut to fit the buffer, so it is treated as
    // unreadable.
    if (n == 0 || n > MAX_PATH) return {};
    return fileio::ReadFileVersion(path).value_or(L"");
}

FileFacts DescribeFile(const std::wstring& path, bool longPathSupport) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const std::wstring systemPath = fileio::SystemPath(path, longPathSupport);
    if (::GetFileAttributesExW(systemPath.c_str(), GetFileExInfoStandard, &data))
        return {true, (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
    // When the attributes cannot be read, existence is checked separately and the size is reported
    // as 0.
    return {fileio::FileExists(path, longPathSupport), 0};
}

}  // namespace engine
