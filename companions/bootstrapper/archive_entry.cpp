// One file out of an archive, for the package tool; the bootstrapper itself
// never links this.
#include <cwctype>

#include "archive.h"

namespace bundle {

namespace {

bool SamePath(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

}  // namespace

bool Archive::UnpackFile(const std::wstring& path, const std::wstring& target, DWORD& error) {
    // The data holds the files' packed bytes in index order.
    std::uint64_t offset = dataStart_;
    for (const ArchiveEntry& entry : entries_) {
        if (SamePath(entry.path, path)) {
            output_.resize(buffer_.size());
            return UnpackOne(entry, offset, target, nullptr, error);
        }
        offset += entry.packedSize;
    }
    error = ERROR_FILE_NOT_FOUND;
    return false;
}

}  // namespace bundle
