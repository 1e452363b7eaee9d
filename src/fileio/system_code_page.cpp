/*
 * Wraps the system's MultiByteToWideChar and WideCharToMultiByte in two passes: the first call
 * asks for the needed length, the second converts into a buffer of that size. The layer's ANSI
 * value is mapped to CP_ACP, and any other number is passed on as a system code page.
 */
#include "fileio/system_code_page.h"

#include <windows.h>

#include <climits>

namespace fileio {

namespace {

UINT SystemCodePage(std::int32_t codePage) {
    return codePage == kCodePageAnsi ? CP_ACP : static_cast<UINT>(codePage);
}

}  // namespace

std::wstring SystemBytesToText(ByteView bytes, std::int32_t codePage) {
    // A buffer longer than INT_MAX cannot be passed as an int length, so it gives empty text, just
    // like a failed conversion.
    if (bytes.empty() || bytes.size() > INT_MAX) return {};
    const auto* source = reinterpret_cast<const char*>(bytes.data());
    const int sourceLength = static_cast<int>(bytes.size());
    const UINT cp = SystemCodePage(codePage);
    int length = ::MultiByteToWideChar(cp, 0, source, sourceLength, nullptr, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    length = ::MultiByteToWideChar(cp, 0, source, sourceLength, text.data(), length);
    // If the second pass fails, the result is empty rather than a buffer of NULs.
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

std::optional<Bytes> SystemTextToBytes(std::wstring_view text, std::int32_t codePage) {
    // Empty text is answered here without calling the system, because the system treats a
    // zero-length source as invalid.
    if (text.empty()) return Bytes{};
    if (text.size() > INT_MAX / 4) return std::nullopt;
    const UINT cp = SystemCodePage(codePage);
    const int sourceLength = static_cast<int>(text.size());
    int length = ::WideCharToMultiByte(cp, 0, text.data(), sourceLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(length));
    length = ::WideCharToMultiByte(cp, 0, text.data(), sourceLength,
                                   reinterpret_cast<char*>(bytes.data()), length, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

}  // namespace fileio
