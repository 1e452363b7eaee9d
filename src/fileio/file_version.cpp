/*
 * Reads a file's version resource into a buffer and formats the fixed file version as four dotted
 * numbers.
 */
#include "fileio/file_version.h"

#include <windows.h>

#include <vector>

#include "base/system_libraries.h"

namespace fileio {

std::optional<std::wstring> ReadFileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = base::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    // A size of 0 means no resource, or a failed query.
    if (size == 0) return std::nullopt;
    std::vector<BYTE> data(size);
    if (!base::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!base::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionLS));
}

}  // namespace fileio
