#include "permission_tool.h"

#include <windows.h>

#include <string>

#include "base/file_system.h"
#include "base/handles.h"
#include "records/companions.h"

namespace uninstaller {

std::wstring PermissionToolPath() {
    const std::wstring temp = base::TempFolder();
    return temp.empty() ? std::wstring() : temp + L"\\" + records::kPermissionToolName;
}

bool PlacePermissionTool() {
    HRSRC info = ::FindResourceW(nullptr, MAKEINTRESOURCEW(records::kPermissionToolResourceId), RT_RCDATA);
    if (info == nullptr) return false;
    HGLOBAL loaded = ::LoadResource(nullptr, info);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = ::SizeofResource(nullptr, info);
    if (bytes == nullptr || size == 0) return false;

    const std::wstring path = PermissionToolPath();
    if (path.empty()) return false;
    bool whole = false;
    {
        base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        if (!file) return false;
        DWORD written = 0;
        whole = ::WriteFile(file.get(), bytes, size, &written, nullptr) && written == size;
    }
    // A cut-off program must not be found and started.
    if (!whole) ::DeleteFileW(path.c_str());
    return whole;
}

}  // namespace uninstaller
