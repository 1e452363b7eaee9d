// The record of which Windows the program runs on.  It is filled once at
// startup (and once more when the setup definition asks for an OSDIAG
// override) and only read afterwards: by the requirement checks, the OS-list
// conditions, the log header and the dialogs.
#pragma once

#include <cstdint>
#include <string>

namespace prerequisites {

struct OsInfo {
    std::int32_t OsMajor = 0;
    std::int32_t OsMinor = 0;
    std::int32_t OsBuild = 0;
    // As Windows reports it, cut at the first NUL.
    std::wstring ServicePackText;
    // 1 = Windows 95/98/ME family, 2 = NT family.
    std::int32_t OsPlatform = 0;
    bool OsIsNt = false;
    // The program runs under WOW64, i.e. on 64-bit Windows.
    bool OsIs64Bit = false;
    std::uint16_t ServicePackMajor = 0;
    std::uint16_t ServicePackMinor = 0;
    std::uint16_t OsSuiteMask = 0;
    // 1 = workstation; anything else is a server or domain controller.
    std::uint8_t OsProductType = 0;
    // Empty when the version is not one the program knows by name.
    std::wstring OsName;
};

// What Windows reported, before it is interpreted.  Kept apart from the calls
// that read it so that the interpretation can be checked against any version.
struct VersionRecord {
    std::uint32_t MajorVersion = 0;
    std::uint32_t MinorVersion = 0;
    std::uint32_t BuildNumber = 0;
    std::uint32_t PlatformId = 0;
    // The whole fixed-size text field, NULs included.
    std::wstring ServicePackField;
    // The extended fields below are valid only when this is set.
    bool HasExtended = false;
    std::uint16_t ServicePackMajor = 0;
    std::uint16_t ServicePackMinor = 0;
    std::uint16_t SuiteMask = 0;
    std::uint8_t ProductType = 0;
};

constexpr std::int32_t kPlatformWin9x = 1;
constexpr std::int32_t kPlatformNt = 2;
constexpr std::uint8_t kProductWorkstation = 1;

}  // namespace prerequisites
