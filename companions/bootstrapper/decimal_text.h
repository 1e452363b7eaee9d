// Numbers in the bootstrapper's messages.  std::to_wstring formats through
// the C run-time's wide printf, which would link its floating-point
// formatting (about 27 KB) into the stub every download carries.
#pragma once

#include <cstdint>
#include <string>

namespace bundle {

inline std::wstring DecimalText(std::uint64_t n) {
    wchar_t digits[20];
    wchar_t* const end = digits + sizeof digits / sizeof *digits;
    wchar_t* first = end;
    do {
        *--first = static_cast<wchar_t>(L'0' + n % 10);
        n /= 10;
    } while (n != 0);
    return std::wstring(first, end);
}

}  // namespace bundle
