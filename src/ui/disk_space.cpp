#include "ui/disk_space.h"

#include <cwctype>

#include "base/text.h"
#include "session/abort.h"
#include "ui/notice.h"

namespace ui {

std::optional<std::uint64_t> RequiredBytes(std::wstring_view requirement) {
    const std::wstring text = base::UpperCase(base::Trim(requirement));
    double number = 0, fraction = 0.1;
    bool digits = false, afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            digits = true;
            if (afterPoint) {
                number += (c - L'0') * fraction;
                fraction /= 10;
            } else {
                number = number * 10 + (c - L'0');
            }
        } else if ((c == L'.' || c == L',') && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    const std::wstring_view unit = std::wstring_view(text).substr(i);
    double factor = 1;
    if (unit.find(L'K') != std::wstring_view::npos) factor = 1024.0;
    else if (unit.find(L'M') != std::wstring_view::npos) factor = 1024.0 * 1024;
    else if (unit.find(L'G') != std::wstring_view::npos) factor = 1024.0 * 1024 * 1024;
    return static_cast<std::uint64_t>(number * factor);
}

std::wstring ByteCountText(std::uint64_t bytes) {
    const wchar_t units[] = {L'B', L'K', L'M', L'G'};
    int unit = 0;
    std::uint64_t divisor = 1;
    while (unit < 3 && bytes / (divisor * 1024) >= 1) {
        divisor *= 1024;
        ++unit;
    }
    const std::uint64_t whole = bytes / divisor;
    const std::uint64_t hundredths = (bytes % divisor) * 100 / divisor;
    std::wstring text = std::to_wstring(whole);
    if (hundredths > 0) {
        text += L'.';
        text += hundredths < 10 ? L"0" + std::to_wstring(hundredths) : std::to_wstring(hundredths);
        while (text.back() == L'0') text.pop_back();
    }
    return text + units[unit];
}

bool DiskSpaceStopsInstall(session::Session& s, const std::wstring& folder) {
    const auto required = RequiredBytes(s.HdRequired);
    if (!required || folder.size() < 2 || folder[1] != L':') return false;
    const std::wstring root = folder.substr(0, 2) + L"\\";
    ULARGE_INTEGER available{}, total{}, free{};
    if (!::GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return false;  // cannot tell
    if (available.QuadPart >= *required) return false;
    const std::wstring hd = base::TrimmedCopy(s.HdRequired);
    const std::wstring freeText = ByteCountText(available.QuadPart);
    const std::wstring message =
        s.LanguageIsEnglish()
            ? L"Error: The drive you selected does not have enough disk space to install this program. This "
              L"program requires " + hd + L"B of space.  The drive you selected has " + freeText +
                  L"B of space. Please select a different drive."
            : s.LangText(definition::LangString::ComputerMustHave) + L" " + hd + L"B HD disk space.";
    if (s.RunMode == 0) {
        s.PendingMessage = message;
        MsgBoxCustom(s, message);
        return true;
    }
    session::Abort(s, message,
                   L"Not enough disk space to install. " + hd + L"B of space is required, but your default drive only has " +
                       freeText + L"B of space.",
                   14);
}

}  // namespace ui
