/*
 * Turns text into YAML scalars and builds a YAML document one line at a time. Scalar chooses the
 * scalar's form: plain, single-quoted, or double-quoted with escapes. Each Document method appends
 * exactly one line, indented two spaces per level, and passes string values through Scalar while
 * writing numbers bare. Nesting comes only from the order of calls and the levels callers pass, as
 * with Key followed by Item at the same level.
 */
#include "yaml_text.h"

#include "base/text.h"

namespace package_tool::yaml {

namespace {

// Words that YAML 1.1 readers take for truth values or nothing at all.
bool IsSpecialWord(std::wstring_view text) {
    for (std::wstring_view word : {L"y", L"n", L"yes", L"no", L"true", L"false", L"on", L"off", L"null"})
        if (base::EqualsNoCase(text, word)) return true;
    return false;
}

// Characters a plain scalar may hold here.  Anything else (":", "#", "'",
// "[", "{", "&", "*", "!", "|", ">", "%", "@", "`", non-ASCII letters) is
// left to quotes rather than to the fine print of the YAML grammar.
bool PlainCharacter(wchar_t c) {
    if (c >= L'a' && c <= L'z') return true;
    if (c >= L'A' && c <= L'Z') return true;
    if (c >= L'0' && c <= L'9') return true;
    return std::wstring_view(L" ._-/+()<>=\",\\").find(c) != std::wstring_view::npos;
}

bool CanBePlain(std::wstring_view text) {
    // Empty text and text with a space at either end would lose their exact value if written
    // plain, so they are quoted; for example an empty value becomes ''.
    if (text.empty() || text.front() == L' ' || text.back() == L' ' || IsSpecialWord(text)) return false;
    // A leading digit, sign or dot may make a number ("1.0", "-5", ".5").
    const wchar_t first = text.front();
    // Only a letter or "/" may open a plain scalar: "/SILENT" and "en-US" stay plain, while
    // "1.10.0" becomes '1.10.0'.
    if (!((first >= L'a' && first <= L'z') || (first >= L'A' && first <= L'Z') || first == L'/')) return false;
    for (wchar_t c : text)
        if (!PlainCharacter(c)) return false;
    return true;
}

std::wstring DoubleQuoted(std::wstring_view text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        switch (c) {
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default:
            // A control character with no short escape is written as \x and two hex digits, so
            // U+0001 becomes \x01; two digits suffice because such characters are below 0x80.
            if (c < 0x20 || c == 0x7F) {
                const wchar_t* digits = L"0123456789ABCDEF";
                out += L"\\x";
                out += digits[(c >> 4) & 0xF];
                out += digits[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + L"\"";
}

}  // namespace

std::wstring Scalar(std::wstring_view text) {
    if (CanBePlain(text)) return std::wstring(text);
    // Single quotes allow no escapes, so any control character sends the whole text to
    // DoubleQuoted.
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F) return DoubleQuoted(text);
    // The only escape in single quotes is a doubled quote, so it's becomes 'it''s'.
    std::wstring out = L"'";
    for (wchar_t c : text) {
        out += c;
        if (c == L'\'') out += c;
    }
    return out + L"'";
}

void Document::Line(int level, std::wstring_view content) {
    text_.append(static_cast<std::size_t>(2 * level), L' ');
    text_ += content;
    text_ += L'\n';
}

void Document::Field(int level, std::wstring_view key, std::wstring_view value) {
    Line(level, std::wstring(key) + L": " + Scalar(value));
}

void Document::Key(int level, std::wstring_view key) { Line(level, std::wstring(key) + L":"); }

void Document::Item(int level, std::wstring_view value) { Line(level, L"- " + Scalar(value)); }

void Document::NumberItem(int level, long long value) { Line(level, L"- " + std::to_wstring(value)); }

void Document::ItemField(int level, std::wstring_view key, std::wstring_view value) {
    Line(level, L"- " + std::wstring(key) + L": " + Scalar(value));
}

void Document::ItemNumber(int level, std::wstring_view key, long long value) {
    Line(level, L"- " + std::wstring(key) + L": " + std::to_wstring(value));
}

void Document::Comment(std::wstring_view text) { Line(0, L"# " + std::wstring(text)); }

void Document::Blank() { text_ += L'\n'; }

}  // namespace package_tool::yaml
