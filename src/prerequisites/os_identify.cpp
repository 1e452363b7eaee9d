/*
 * Reads the running Windows version from the system and passes it to the interpreter in os_name.
 * ReadVersionRecord tries RtlGetVersion first, then the extended GetVersionExW record, then the
 * basic one. IsRunningUnderWow64 supplies the 64-bit flag. IdentifyOperatingSystem combines the
 * two and then applies any OSDIAG override.
 */
#include "prerequisites/os_identify.h"

#include <windows.h>

#include <iterator>

#include "base/dynamic_api.h"
#include "prerequisites/os_name.h"

namespace prerequisites {

namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, BOOL*);

// The basic fields, which both record layouts share.
template <typename Info>
VersionRecord FromBasic(const Info& info) {
    VersionRecord record;
    record.MajorVersion = info.dwMajorVersion;
    record.MinorVersion = info.dwMinorVersion;
    record.BuildNumber = info.dwBuildNumber;
    record.PlatformId = info.dwPlatformId;
    record.ServicePackField.assign(std::begin(info.szCSDVersion), std::end(info.szCSDVersion));
    return record;
}

VersionRecord FromExtended(const OSVERSIONINFOEXW& info) {
    VersionRecord record = FromBasic(info);
    record.HasExtended = true;
    record.ServicePackMajor = info.wServicePackMajor;
    record.ServicePackMinor = info.wServicePackMinor;
    record.SuiteMask = info.wSuiteMask;
    record.ProductType = info.wProductType;
    return record;
}

}  // namespace

VersionRecord ReadVersionRecord() {
    OSVERSIONINFOEXW extended{};
    extended.dwOSVersionInfoSize = sizeof(extended);
    // Both calls take a pointer to the basic record. The size field, set to the extended size,
    // tells them that the extended record is there to fill.
    auto* asBasic = reinterpret_cast<OSVERSIONINFOW*>(&extended);

    if (auto rtlGetVersion = base::ResolveSystem<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion")) {
        // RtlGetVersion returns an NTSTATUS, so zero means success. Any other status falls through
        // to GetVersionExW.
        if (rtlGetVersion(asBasic) == 0) return FromExtended(extended);
    }
    // The record is cleared and its size set again, so nothing the failed call left in it reaches
    // GetVersionExW.
    extended = {};
    extended.dwOSVersionInfoSize = sizeof(extended);
    if (::GetVersionExW(asBasic)) return FromExtended(extended);

    // Windows NT 4.0 before Service Pack 6 knows only the basic record.
    OSVERSIONINFOW basic{};
    basic.dwOSVersionInfoSize = sizeof(basic);
    // If this call also fails, the all-zero record returned below has OsMajor 0, which MatchOsList
    // rejects.
    if (::GetVersionExW(&basic)) return FromBasic(basic);
    return {};
}

bool IsRunningUnderWow64() {
    const auto isWow64Process =
        base::ResolveSystem<IsWow64ProcessFn>(L"kernel32.dll", "IsWow64Process");
    if (isWow64Process == nullptr) return false;
    BOOL wow64 = FALSE;
    if (!isWow64Process(::GetCurrentProcess(), &wow64)) return false;
    return wow64 != FALSE;
}

OsInfo IdentifyOperatingSystem(std::wstring_view osDiag) {
    OsInfo os = InterpretVersionRecord(ReadVersionRecord(), IsRunningUnderWow64());
    ApplyOsDiagOverride(os, osDiag);
    return os;
}

}  // namespace prerequisites
