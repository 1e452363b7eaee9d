/*
 * Asks Windows for machine facts without failing: each function falls back to 0, -1, "." or empty
 * texts when its call does not succeed. Processors are counted by opening numbered registry keys
 * until one is missing, summing each key's ~MHz value. Disk and memory sizes are turned into short
 * texts by SizeText, using the user's decimal separator read once per measurement.
 */
#include "machine/system_measurements.h"

#include <windows.h>

#include <cwchar>

#include "base/dynamic_api.h"
#include "base/handles.h"

namespace machine {

namespace {

// A "~MHz" value: a number, or a text that may be written in hexadecimal.
std::uint32_t ReadMegahertz(HKEY key) {
    BYTE data[64] = {};
    // One character's room is held back so that a REG_SZ filling the rest still ends on a zero
    // from the zeroed buffer.
    DWORD size = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key, L"~MHz", nullptr, &type, data, &size) != ERROR_SUCCESS) return 0;
    if (type == REG_DWORD && size == sizeof(DWORD)) return *reinterpret_cast<const DWORD*>(data);
    if (type != REG_SZ) return 0;
    const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
    // Text like "0x..." is read in base 16, other text in base 10; wcstoul gives 0 when no digits
    // follow.
    const bool hex = text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    return static_cast<std::uint32_t>(std::wcstoul(hex ? text + 2 : text, nullptr, hex ? 16 : 10));
}

}  // namespace

std::wstring DecimalSeparator() {
    wchar_t buffer[8] = L"";
    // The count returned includes the terminator, so 1 or less means an empty or failed answer.
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) <= 1) return L".";
    return buffer;
}

int SystemDepPolicy() {
    using GetSystemDepPolicyFn = int(WINAPI*)();
    // Looked up at run time because older kernel32 lacks this export; a missing export gives -1.
    auto getPolicy = base::ResolveSystem<GetSystemDepPolicyFn>(L"kernel32.dll", "GetSystemDEPPolicy");
    return getPolicy != nullptr ? getPolicy() : -1;
}

ProcessorFacts MeasureProcessors() {
    ProcessorFacts facts;
    // At most 64 keys; the loop stops at the first key that will not open, so a gap in the
    // numbering ends the count.
    for (int n = 0; n < 64; ++n) {
        const std::wstring name = L"Hardware\\Description\\System\\CentralProcessor\\" + std::to_wstring(n);
        base::RegKey key;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
            break;
        const std::uint32_t megahertz = ReadMegahertz(key.get());
        if (n == 0) facts.firstMegahertz = megahertz;
        facts.totalMegahertz += megahertz;
        ++facts.count;
    }
    return facts;
}

SizeTexts MeasureDisk(std::wstring_view driveLetter) {
    if (driveLetter.empty()) return {};
    // A letter "C" becomes the root "C:\".
    const std::wstring root = std::wstring(driveLetter) + L":\\";
    ULARGE_INTEGER available, total, free;
    if (!::GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return {};
    const std::wstring separator = DecimalSeparator();
    return {SizeText(total.QuadPart, SizeKind::Disk, separator),
            SizeText(available.QuadPart, SizeKind::Disk, separator)};
}

SizeTexts MeasureMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status)) return {};
    const std::wstring separator = DecimalSeparator();
    return {SizeText(status.ullTotalPhys, SizeKind::Memory, separator),
            SizeText(status.ullAvailPhys, SizeKind::Memory, separator)};
}

void MeasureDisplay(int& width, int& height, int& bitDepth) {
    width = ::GetSystemMetrics(SM_CXSCREEN);
    height = ::GetSystemMetrics(SM_CYSCREEN);
    bitDepth = -1;
    if (HDC screen = ::GetDC(nullptr)) {
        // Bits per pixel times planes; a result below 2 (monochrome or a failed query) leaves -1.
        const int bits = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES);
        ::ReleaseDC(nullptr, screen);
        if (bits >= 2) bitDepth = bits;
    }
}

std::wstring SizeText(std::uint64_t bytes, SizeKind kind, std::wstring_view decimalSeparator) {
    static constexpr wchar_t kUnits[] = {L'B', L'K', L'M', L'G'};
    int unit = 0;
    std::uint64_t divisor = 1;
    // The unit grows while one whole next unit fits: 1536 bytes gives divisor 1024 and K. It stops
    // at G, so terabytes show as thousands of G.
    while (unit < 3 && bytes / (divisor * 1024) >= 1) {
        divisor *= 1024;
        ++unit;
    }
    // Hundredths, cut: whole part and remainder separately, so no byte count
    // overflows and no floating-point rounding creeps in.
    const std::uint64_t whole = bytes / divisor;
    // Worked: 1536 bytes gives whole 1 and remainder 512, so 512*100/1024 = 50 hundredths, written
    // "1.5K" because a zero second digit is dropped.
    std::uint64_t hundredths = (bytes % divisor) * 100 / divisor;
    // Memory keeps decimals only in G.
    if (kind == SizeKind::Memory && unit < 3) hundredths = 0;
    std::wstring text = std::to_wstring(whole);
    if (hundredths != 0) {
        text += decimalSeparator;
        // 5 hundredths writes a leading "0", giving ".05".
        text += static_cast<wchar_t>(L'0' + hundredths / 10);
        if (hundredths % 10 != 0) text += static_cast<wchar_t>(L'0' + hundredths % 10);
    }
    return text + kUnits[unit];
}

}  // namespace machine
