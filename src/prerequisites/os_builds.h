// Windows 10 and later all report version 10.0 (early previews 6.4); which
// release it is follows from the product type and the build number.  The
// build tables give the releases the program knows a label for, each in
// ascending build order so that the last entry is the newest.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "prerequisites/os_info.h"

namespace prerequisites {

enum class Release10 { None, Windows10, Windows11, Server2016, Server2019, Server2022 };

struct BuildLabel {
    std::int32_t Build;
    std::wstring_view Label;
};

// The first build of the next workstation or server release.
constexpr std::int32_t kFirstWindows11Build = 22000;
constexpr std::int32_t kFirstServer2019Build = 17135;
constexpr std::int32_t kLastServer2019Build = 19550;

// Which Windows 10-era release the record describes; None for anything that
// is not version 10.0 or 6.4.
Release10 ClassifyRelease10(const OsInfo& os);

std::span<const BuildLabel> BuildTable(Release10 release);

}  // namespace prerequisites
