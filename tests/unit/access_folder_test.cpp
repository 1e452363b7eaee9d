// The Access version a class registration names, and the width of a
// program read from its PE header (as MSACCESS.EXE's decides which Access
// files a package installs).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "engine/access_folder.h"

namespace {

// The cases fix which numbers count: 8, 12, 16 and 20 give themselves, while 13, 1, 160 and a
// non-Access class give 0, as does an empty name. The "access.application" prefix is matched
// without regard to case.
TEST(AccessFolder, VersionFromTheClassRegistration) {
    const struct {
        const wchar_t* curVer;
        int version;
    } cases[] = {
        {L"Access.Application.8", 8},    {L"Access.Application.12", 12}, {L"access.application.16", 16},
        {L"Access.Application.20", 20},  {L"Access.Application.13", 0},  {L"Access.Application.1", 0},
        {L"Access.Application.160", 0},  {L"Excel.Application.16", 0},   {L"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::AccessVersionFromCurVer(c.curVer), c.version) << testing::PrintToString(c.curVer);
}

// GetTempFileNameW with 0 creates a new empty file under a unique name, and CREATE_ALWAYS then
// overwrites it with the bytes. The return values are not checked, and the caller deletes the
// file.
std::wstring TempFile(const std::string& bytes) {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, L"pe", 0, path);
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return path;
}

// A DOS header pointing at offset 0x40, the PE signature there, then the
// machine field.
std::string Program(unsigned machine, const char* signature = "PE") {
    // 0x40 zero bytes of DOS header; the byte at 0x3C, which points to the PE header, is set to
    // 0x40, so the signature follows right after.
    std::string bytes(0x40, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;
    // The two signature characters and two zeros make the four-byte signature. The machine field
    // follows in little-endian order, so 0x8664 becomes 0x64 then 0x86.
    bytes += std::string(signature, 2) + std::string(2, '\0');
    bytes += static_cast<char>(machine & 0xFF);
    bytes += static_cast<char>(machine >> 8);
    return bytes + std::string(32, '\0');
}

// Only x86 gives "32", and only AMD64 and IA64 give "64"; ARM64 gives "". "cut short" keeps 0x42
// bytes, which end after "PE", so the machine field is missing and the result is "".
TEST(AccessFolder, ProgramWidthFromItsHeader) {
    const struct {
        const char* label;
        std::string bytes;
        const wchar_t* bits;
    } cases[] = {
        {"x86", Program(0x014C), L"32"},
        {"AMD64", Program(0x8664), L"64"},
        {"IA64", Program(0x0200), L"64"},
        {"ARM64", Program(0xAA64), L""},
        {"not PE", Program(0x014C, "NE"), L""},
        {"no MZ", "ZM" + Program(0x014C).substr(2), L""},
        {"cut short", Program(0x014C).substr(0, 0x42), L""},
        {"empty", "", L""},
    };
    for (const auto& c : cases) {
        const std::wstring path = TempFile(c.bytes);
        EXPECT_EQ(engine::ProgramBitness(path), c.bits) << c.label;
        ::DeleteFileW(path.c_str());
    }
    // A file that does not exist also gives "", not an error.
    EXPECT_EQ(engine::ProgramBitness(L"C:\\no-such-folder\\MSACCESS.EXE"), L"");
}

}  // namespace
