#include "base/resources.h"

#include "base/handles.h"

namespace base {

std::optional<std::string> LoadRcData(HMODULE module, int id) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (info == nullptr) return std::nullopt;
    HGLOBAL loaded = ::LoadResource(module, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return std::nullopt;
    return std::string(static_cast<const char*>(data), ::SizeofResource(module, info));
}

bool ExtractRcData(HMODULE module, int id, const std::wstring& path) {
    auto bytes = LoadRcData(module, id);
    if (!bytes) return false;
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()),
                                &written, nullptr) &&
                    written == bytes->size();
    file.reset();
    if (!ok) ::DeleteFileW(path.c_str());
    return ok;
}

}  // namespace base
