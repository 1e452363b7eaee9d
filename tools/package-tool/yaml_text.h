// The little YAML the package manifests need: scalars written so that every
// reader takes them for the text they are, and lines of mappings and lists.
#pragma once

#include <string>
#include <string_view>

namespace package_tool::yaml {

// The text as a YAML scalar: plain when no reader could take it for
// anything else, else in single quotes (in double quotes with escapes when
// it holds a control character).  "1.0" would be read as a number and
// "yes" or "off" as a truth value: those are quoted.
std::wstring Scalar(std::wstring_view text);

// Appends the lines of a document, two blanks of indent a level.
class Document {
public:
    // "key: value", the value written as Scalar.
    void Field(int level, std::wstring_view key, std::wstring_view value);
    // "key:" with what belongs to it on the next lines.
    void Key(int level, std::wstring_view key);
    // "- value" in the list of the key above.
    void Item(int level, std::wstring_view value);
    // "- 12": a number, never quoted.
    void NumberItem(int level, long long value);
    // "- key: value": the first field of a mapping in a list; its other
    // fields follow with Field at level + 1.
    void ItemField(int level, std::wstring_view key, std::wstring_view value);
    void ItemNumber(int level, std::wstring_view key, long long value);
    void Comment(std::wstring_view text);
    void Blank();

    const std::wstring& text() const { return text_; }

private:
    void Line(int level, std::wstring_view content);
    std::wstring text_;
};

}  // namespace package_tool::yaml
