// One definition line prepared for key tests.  Keys are matched in the
// trimmed, upper-cased line; values are cut from the trimmed line in its
// original letter case, right after the first occurrence of the key, so
// blanks after the colon belong to the value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace definition {

enum class KeyPlace {
    Anywhere,  // the key may stand anywhere in the line ("INSTDIAG:" inside "UNINSTDIAG:")
    Start,     // the key must begin the line
};

class KeyLine {
public:
    explicit KeyLine(std::wstring_view line);

    // The value after upperKey, or nothing when the line does not hold it.
    std::optional<std::wstring> Value(std::wstring_view upperKey,
                                      KeyPlace place = KeyPlace::Anywhere) const;
    bool Contains(std::wstring_view upperText) const {
        return upper_.find(upperText) != std::wstring::npos;
    }
    const std::wstring& Trimmed() const { return trimmed_; }
    const std::wstring& Upper() const { return upper_; }

private:
    std::wstring trimmed_;
    std::wstring upper_;
};

// The part of a value before an upper-case marker such as "<UNCHECKED>"
// (the whole value when the marker is absent), and the part after it.
struct MarkerSplit {
    std::wstring before;
    std::optional<std::wstring> after;  // empty optional: no marker
};
MarkerSplit SplitAtMarker(std::wstring_view value, std::wstring_view upperMarker);

}  // namespace definition
