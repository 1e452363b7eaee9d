/*
 * Reads resources from a module and can write them to disk. LoadResourceBytes finds, loads and
 * locks a resource and passes its bytes to UnpackResource. UnpackResource returns the bytes
 * unchanged unless they begin with the packing mark, in which case it inflates them with zlib.
 * ExtractResource writes the result to a file and removes that file if the write fails.
 */
#include "base/resources.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "base/handles.h"

namespace base {

namespace {

constexpr char kPackedMark[] = "KVXZ";
constexpr std::size_t kMarkSize = 4, kHeaderSize = 8;

}  // namespace

std::optional<std::string> UnpackResource(std::string_view stored) {
    // Data shorter than the eight-byte header, or without the mark in its first four bytes, is
    // returned as a copy of what was stored.
    if (stored.size() < kHeaderSize || std::memcmp(stored.data(), kPackedMark, kMarkSize) != 0)
        return std::string(stored);
    const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(stored[at])); };
    // Bytes 4 to 7 hold the unpacked size, least significant first: bytes 10 27 00 00 give 0x2710,
    // that is 10000.
    const std::uint32_t size = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    std::string unpacked(size, '\0');
    uLongf made = size;
    const int status = ::uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &made,
                                    reinterpret_cast<const Bytef*>(stored.data() + kHeaderSize),
                                    static_cast<uLong>(stored.size() - kHeaderSize));
    // A zlib error, such as a stream longer than the declared size, or a stream yielding fewer
    // bytes than declared, makes the whole resource unusable.
    if (status != Z_OK || made != size) return std::nullopt;
    return unpacked;
}

std::optional<std::string> LoadResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC info = ::FindResourceW(module, name, type);
    if (info == nullptr) return std::nullopt;
    HGLOBAL loaded = ::LoadResource(module, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) return std::nullopt;
    // SizeofResource gives the stored length, and the bytes are copied out of the module's memory
    // into the returned string.
    return UnpackResource(std::string_view(static_cast<const char*>(data), ::SizeofResource(module, info)));
}

std::optional<std::string> LoadRcData(HMODULE module, int id) {
    return LoadResourceBytes(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
}

bool ExtractResource(HMODULE module, const wchar_t* name, const wchar_t* type, const std::wstring& path) {
    const auto bytes = LoadResourceBytes(module, name, type);
    // An empty resource is treated as missing, so no zero-length file is created.
    if (!bytes || bytes->empty()) return false;
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &written, nullptr) &&
                    written == bytes->size();
    file.reset();
    // The handle is closed before the delete, so the partly written file can be removed.
    if (!ok) ::DeleteFileW(path.c_str());
    return ok;
}

bool ExtractRcData(HMODULE module, int id, const std::wstring& path) {
    return ExtractResource(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10), path);
}

}  // namespace base
