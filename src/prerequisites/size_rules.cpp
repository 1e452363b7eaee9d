/*
 * Reads size texts such as "1.5G" or "512 MB" and compares measured memory and free disk space
 * with a definition's requirements. It also turns speed requirements into megahertz and display
 * text. ReadSize supplies the number and unit for every comparison. SnapMemoryText moves a
 * measured memory total that lies close to a usual size onto that size. Most texts that cannot be
 * judged pass, while unreadable requirements fail.
 */
#include "prerequisites/size_rules.h"

#include <cmath>
#include <cwctype>
#include <optional>

#include "base/text.h"

namespace prerequisites {

namespace {

struct Size {
    double number = 0;
    wchar_t unit = 0;  // B, K, M, G, or 0 when no unit letter follows
};

// The leading number (with either decimal mark) and the first unit letter
// after it.
std::optional<Size> ReadSize(std::wstring_view text, std::wstring_view separator) {
    text = base::Trim(text);
    Size size;
    // fraction is the weight of the next digit after the decimal mark: 0.1, then 0.01, and so on.
    double fraction = 0.1;
    bool digits = false, afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            digits = true;
            if (afterPoint) {
                size.number += (c - L'0') * fraction;
                fraction /= 10;
            } else {
                size.number = size.number * 10 + (c - L'0');
            }
        } else if (!afterPoint && (c == L'.' || (!separator.empty() && c == separator.front()))) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    // The unit is the first B, K, M or G after the number, ignoring case and anything between.
    // "512 mb" gives M; "2 GB" gives G, because the G comes before the B.
    for (; i < text.size(); ++i) {
        const wchar_t c = static_cast<wchar_t>(std::towupper(text[i]));
        if (c == L'B' || c == L'K' || c == L'M' || c == L'G') {
            size.unit = c;
            break;
        }
    }
    return size;
}

bool Holds(std::wstring_view text, wchar_t letter) {
    return base::UpperCase(text).find(letter) != std::wstring::npos;
}

// Values within a hundredth of each other, plus a tiny margin for floating error, count as equal.
bool NearlyEqual(double a, double b) { return std::fabs(a - b) <= 0.01 + 1e-9; }

// Megabytes of a requirement compared in gigabytes: to one decimal.
double MegabytesAsGigabytes(double megabytes) { return std::round(megabytes / 1000.0 * 10.0) / 10.0; }

std::wstring NumberText(double value, std::wstring_view separator) {
    // The value is rounded to hundredths and printed without trailing zeros: 1.5 gives 1, the
    // separator and 5; 2.25 gives 2.25; 3.0 gives 3.
    const long long hundredths = std::llround(value * 100);
    std::wstring text = std::to_wstring(hundredths / 100);
    if (const long long rest = hundredths % 100; rest != 0) {
        text += separator;
        text += static_cast<wchar_t>(L'0' + rest / 10);
        if (rest % 10 != 0) text += static_cast<wchar_t>(L'0' + rest % 10);
    }
    return text;
}

// With a 0.01 margin on each range: 1.5 to 16 snaps to halves, 17 to 32 to whole numbers, 34 to
// 100 to even numbers, and 112 to 256 to multiples of 16. A value snaps only when it is within
// 0.01 of the step, so 7.99 becomes 8 and 7.9 stays 7.9.
double SnapGigabytes(double g) {
    if (g >= 1.5 - 0.01 && g <= 16 + 0.01) {
        const double step = std::round(g * 2) / 2;
        if (NearlyEqual(g, step)) return step;
    } else if (g >= 17 - 0.01 && g <= 32 + 0.01) {
        if (NearlyEqual(g, std::round(g))) return std::round(g);
    } else if (g >= 34 - 0.01 && g <= 100 + 0.01) {
        const double even = std::round(g / 2) * 2;
        if (NearlyEqual(g, even)) return even;
    } else if (g >= 112 - 0.01 && g <= 256 + 0.01) {
        const double sixteen = std::round(g / 16) * 16;
        if (NearlyEqual(g, sixteen)) return sixteen;
    }
    return g;
}

}  // namespace

std::wstring SnapMemoryText(std::wstring_view totalText, std::wstring_view separator) {
    const auto size = ReadSize(totalText, separator);
    if (!size) return std::wstring(totalText);
    if (size->unit == L'M') {
        struct Band {
            int low, high, snapped;
        };
        // A megabyte total inside a band snaps to the band's value, so 33M reads as 32M. Values
        // outside every band, and outside 1022 to 1023, come back unchanged.
        static constexpr Band kBands[] = {{30, 34, 32},    {62, 66, 64},    {94, 98, 96},
                                          {126, 130, 128}, {254, 258, 256}, {510, 514, 512},
                                          {766, 770, 768}};
        for (const Band& band : kBands)
            if (size->number >= band.low && size->number <= band.high)
                return std::to_wstring(band.snapped) + L"M";
        if (size->number >= 1022 && size->number <= 1023) return L"1G";
    } else if (size->unit == L'G') {
        const double snapped = SnapGigabytes(size->number);
        // Only a changed value is printed again. An unchanged total keeps its own text, so "8.00G"
        // is returned as it is.
        if (snapped != size->number) return NumberText(snapped, separator) + L"G";
    }
    return std::wstring(totalText);
}

bool MemoryMeetsRequirement(std::wstring_view totalText, std::wstring_view requirement,
                            std::wstring_view separator) {
    const auto total = ReadSize(totalText, separator);
    const std::wstring_view trimmed = base::Trim(totalText);
    // Totals that are unreadable, "0B", negative, or in K, B or no unit all pass. Requirements in
    // K or B pass too.
    if (!total || trimmed == L"0B" || trimmed.starts_with(L'-') || total->unit == L'K' ||
        total->unit == L'B' || total->unit == 0)
        return true;  // cannot be judged
    if (Holds(requirement, L'K') || Holds(requirement, L'B')) return true;
    const auto required = ReadSize(requirement, separator);
    if (!required) return false;
    if (Holds(requirement, L'M')) {
        if (total->unit == L'M') return required->number <= total->number;
        // A megabyte requirement against a gigabyte total passes below 1000M. Otherwise it is
        // compared in gigabytes to one decimal: 1536M becomes 1.5, which a 1.5G total meets.
        if (required->number < 1000) return true;
        return MegabytesAsGigabytes(required->number) <= total->number + 1e-9;
    }
    if (Holds(requirement, L'G')) {
        // A gigabyte requirement never passes a megabyte total, and a requirement with neither M
        // nor G fails.
        if (total->unit == L'M') return false;
        return required->number <= total->number + 1e-9;
    }
    return false;
}

bool DiskMeetsRequirement(std::wstring_view freeText, std::wstring_view requirement,
                          std::wstring_view separator) {
    const std::wstring_view trimmed = base::Trim(freeText);
    if (trimmed.empty() || trimmed == L"0B" || trimmed.starts_with(L'-')) return true;  // cannot tell
    const auto free = ReadSize(freeText, separator);
    // Unlike memory, an unreadable free text or one in K or B fails. Free space must also strictly
    // exceed the requirement.
    if (!free || free->unit == L'K' || free->unit == L'B') return false;
    if (Holds(requirement, L'K') || Holds(requirement, L'B')) return true;
    const auto required = ReadSize(requirement, separator);
    if (!required) return false;
    if (Holds(requirement, L'M')) {
        if (free->unit == L'M') return required->number < free->number;
        if (required->number < 1000) return true;
        // Example: 2000M needs more than 2.0G free, so exactly 2.0G fails.
        return MegabytesAsGigabytes(required->number) < free->number - 1e-9;
    }
    if (Holds(requirement, L'G')) {
        if (free->unit == L'M') return false;
        return required->number < free->number - 1e-9;
    }
    return false;
}

double RequiredMegahertz(std::wstring_view requirement) {
    // Only '.' is read as the decimal mark here, whatever the locale.
    const auto size = ReadSize(requirement, L".");
    if (!size) return 0;
    // Whole megahertz: 2.4G read digit by digit is a hair above 2.4, and a
    // 2400 MHz processor must not fall short of it.
    return std::round(Holds(requirement, L'G') && !Holds(requirement, L'M') ? size->number * 1000 : size->number);
}

std::wstring RequiredSpeedText(std::wstring_view requirement) {
    // The number is kept as written, trimmed and upper-cased, and the first M or G picks the unit
    // word. "2.4ghz" gives "2.4 Ghz"; "1500" without a unit stays "1500".
    const std::wstring upper = base::UpperCase(base::Trim(requirement));
    const std::size_t unit = upper.find_first_of(L"MG");
    if (unit == std::wstring::npos) return upper;
    return base::TrimmedCopy(std::wstring_view(upper).substr(0, unit)) +
           (upper[unit] == L'G' ? L" Ghz" : L" Mhz");
}

}  // namespace prerequisites
