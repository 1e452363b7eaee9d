/*
 * Writes and reads the marked-up text lines for file lists, backup indexes, the post-restart
 * registration list and registry undo statements. Each writer pairs with the parser below it.
 * Markers are matched without regard to case, and the parsers cut a path at its first "<". Undo
 * lines carry an optional view marker and a keyword, then "<VALUE>", "<TO>" and "<TYPE>" sections
 * that ParseUndoLine takes apart in that order.
 */
#include "journal/stored_forms.h"

#include "base/text.h"

namespace journal {

namespace {

// Both markers are seven characters long, which ParseFileLine relies on when it erases a leading
// one.
constexpr std::wstring_view k64 = L"<64BIT>";
constexpr std::wstring_view k32 = L"<32BIT>";

// Removes the first occurrence of a marker, reporting whether it was there.
bool TakeMarker(std::wstring& text, std::wstring_view marker) {
    const std::size_t at = base::FindNoCase(text, marker);
    if (at == std::wstring::npos) return false;
    text.erase(at, marker.size());
    return true;
}

// Lines of a text ending in CR LF, CR or LF.
template <typename Visit>
void ForEachLine(std::wstring_view text, Visit visit) {
    // A CR LF pair counts as one break; an empty line between two breaks is visited as empty, and
    // a final break adds no extra line.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) end = text.size();
        visit(text.substr(start, end - start));
        start = end + 1;
        // Skips the LF of a CR LF pair, so no empty line is seen between them.
        if (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n') ++start;
    }
}

}  // namespace

std::wstring FileLine(const Change& change) {
    // Only a library carries markers; any view other than 64 is written as "<32BIT>", so view 0
    // reads back as 32.
    if (!change.library) return change.path;
    return change.path + std::wstring(change.view == 64 ? k64 : k32) + (change.registered ? L"<YESREG>" : L"<NOREG>");
}

// Example: "C:\x\a.dll<64BIT><YESREG>" gives library, view 64, registered, path "C:\x\a.dll",
// while a leading "<64BIT>" sets the view alone and leaves library unset.
Change ParseFileLine(std::wstring_view line) {
    Change change;
    std::wstring text = base::TrimmedCopy(line);
    if (base::StartsWithNoCase(text, k64) || base::StartsWithNoCase(text, k32)) {
        change.view = base::StartsWithNoCase(text, k64) ? 64 : 32;
        text.erase(0, k64.size());
    }
    // When both markers are present, the 32-bit one is read last and wins.
    if (TakeMarker(text, k64)) change.library = true, change.view = 64;
    if (TakeMarker(text, k32)) change.library = true, change.view = 32;
    change.registered = TakeMarker(text, L"<YESREG>");
    TakeMarker(text, L"<NOREG>");
    // A path holds no "<": anything left after one is a marker this reader
    // does not know, and never part of the path.
    change.path = base::TrimmedCopy(std::wstring_view(text).substr(0, text.find(L'<')));
    return change;
}

std::wstring BackupIndexLine(std::wstring_view backupName, std::wstring_view originalPath, bool is64) {
    return std::wstring(backupName) + L"<TO>" + std::wstring(originalPath) + (is64 ? std::wstring(k64) : L"");
}

// Example: "bak1.dll<TO>C:\x\a.dll<64BIT>" gives the name "bak1.dll" and the path "C:\x\a.dll";
// the bitness is dropped.
std::vector<BackupIndexEntry> ParseBackupIndex(std::wstring_view text) {
    std::vector<BackupIndexEntry> entries;
    ForEachLine(text, [&](std::wstring_view line) {
        const std::size_t to = base::FindNoCase(line, L"<TO>");
        if (to == std::wstring_view::npos) return;
        const std::wstring_view name = base::Trim(line.substr(0, to));
        std::wstring_view original = line.substr(to + 4);
        original = original.substr(0, original.find(L'<'));
        if (name.empty() || base::Trim(original).empty()) return;
        entries.push_back({std::wstring(name), base::TrimmedCopy(original)});
    });
    return entries;
}

// A 32-bit entry carries no bitness marker, so ParseFileLine reads it back with library unset and
// view 0.
std::wstring RegistrationListLine(std::wstring_view target, bool is64, bool registered) {
    return std::wstring(target) + (is64 ? std::wstring(k64) : L"") + (registered ? L"<YESREG>" : L"<NOREG>");
}

// Blank lines are kept as empty strings, so a blank line can stand as one of the two leading
// lines.
std::optional<RegistrationList> ParseRegistrationList(std::wstring_view text) {
    std::vector<std::wstring> lines;
    ForEachLine(text, [&](std::wstring_view line) { lines.push_back(base::TrimmedCopy(line)); });
    if (lines.size() < 2) return std::nullopt;
    RegistrationList list{lines[0], lines[1], {}};
    for (std::size_t i = 2; i < lines.size(); ++i) {
        Change file = ParseFileLine(lines[i]);
        if (!file.path.empty()) list.files.push_back(std::move(file));
    }
    return list;
}

// Any width but 64 or 32 writes no marker.
std::wstring ViewMarker(int viewWidth) {
    if (viewWidth == 64) return L"[64BIT]";
    return viewWidth == 32 ? L"[32BIT]" : L"";
}

std::wstring UndoDeleteValue(int viewWidth, std::wstring_view key, std::wstring_view name) {
    return L"DELETEVALUE:" + ViewMarker(viewWidth) + std::wstring(key) + L"<VALUE>" + std::wstring(name);
}

std::wstring UndoSetValue(int viewWidth, std::wstring_view key, std::wstring_view name, std::wstring_view data,
                          bool dword) {
    // The reader trims blanks off a line's end and a line break ends it:
    // such text only comes back whole as the bytes of a string.
    const bool trimmed = !data.empty() && (data.back() == L' ' || data.back() == L'\t');
    // Example: "ab " becomes the bytes 61 00 62 00 20 00 00 00, written as
    // "6100620020000000<TYPE>HEX(1)"; DWORD data never takes this path.
    if (!dword && (trimmed || data.find_first_of(L"\r\n") != std::wstring_view::npos)) {
        std::vector<unsigned char> bytes;
        for (wchar_t c : data) {
            // Each UTF-16 unit is written low byte first.
            bytes.push_back(static_cast<unsigned char>(c & 0xFF));
            bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
        }
        // Ends the string with a terminating null unit.
        bytes.insert(bytes.end(), {0, 0});
        return UndoSetRawValue(viewWidth, key, name, kRegSz, bytes);
    }
    return L"SETKEYVALUE:" + ViewMarker(viewWidth) + std::wstring(key) + L"<VALUE>" + std::wstring(name) + L"<TO>" +
           std::wstring(data) + (dword ? L"<TYPE>DWORD" : L"");
}

// Each byte is written as two upper-case digits (0x3C as "3C"), and the type as a decimal number,
// so REG_BINARY is written as "HEX(3)".
std::wstring UndoSetRawValue(int viewWidth, std::wstring_view key, std::wstring_view name, unsigned long type,
                             const std::vector<unsigned char>& bytes) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return L"SETKEYVALUE:" + ViewMarker(viewWidth) + std::wstring(key) + L"<VALUE>" + std::wstring(name) + L"<TO>" +
           hex + L"<TYPE>HEX(" + std::to_wstring(type) + L")";
}

std::wstring UndoCreateKey(int viewWidth, std::wstring_view key) {
    return L"CREATEKEY:" + ViewMarker(viewWidth) + std::wstring(key);
}

std::wstring UndoDeleteKey(int viewWidth, std::wstring_view key) {
    return L"DELETEKEY:" + ViewMarker(viewWidth) + std::wstring(key);
}

// Accepts digits of either case; empty text gives an empty byte list, and "3c0A" gives 0x3C, 0x0A.
std::optional<std::vector<unsigned char>> BytesFromHex(std::wstring_view hex) {
    const auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return bytes;
}

std::optional<UndoLine> ParseUndoLine(std::wstring_view line) {
    struct Keyword {
        std::wstring_view text;
        UndoLine::Kind kind;
    };
    constexpr Keyword kKeywords[] = {{L"DELETEVALUE:", UndoLine::Kind::DeleteValue},
                                     {L"SETKEYVALUE:", UndoLine::Kind::SetValue},
                                     {L"CREATEKEY:", UndoLine::Kind::CreateKey},
                                     {L"DELETEKEY:", UndoLine::Kind::DeleteKey}};
    line = base::Trim(line);
    UndoLine u;
    auto takeView = [&line, &u] {
        if (base::StartsWithNoCase(line, L"[64BIT]")) { u.view = 64; line.remove_prefix(7); }
        else if (base::StartsWithNoCase(line, L"[32BIT]")) { u.view = 32; line.remove_prefix(7); }
    };
    // A view marker is taken both before and after the keyword; if both are present, the second
    // overrides the first.
    takeView();
    bool known = false;
    for (const Keyword& k : kKeywords) {
        if (base::StartsWithNoCase(line, k.text)) {
            u.kind = k.kind;
            line.remove_prefix(k.text.size());
            known = true;
            break;
        }
    }
    if (!known) return std::nullopt;
    takeView();

    // For CREATEKEY and DELETEKEY the whole remainder is the key.
    std::wstring_view key = line;
    if (u.kind == UndoLine::Kind::DeleteValue || u.kind == UndoLine::Kind::SetValue) {
        const std::size_t value = base::FindNoCase(line, L"<VALUE>");
        if (value == std::wstring_view::npos) return std::nullopt;
        key = line.substr(0, value);
        std::wstring_view rest = line.substr(value + 7);
        if (u.kind == UndoLine::Kind::SetValue) {
            // The first "<TO>" after "<VALUE>" splits the value name from the data.
            const std::size_t to = base::FindNoCase(rest, L"<TO>");
            if (to == std::wstring_view::npos) return std::nullopt;
            std::wstring_view data = rest.substr(to + 4);
            rest = rest.substr(0, to);
            const std::size_t type = base::FindNoCase(data, L"<TYPE>");
            if (type != std::wstring_view::npos) {
                const std::wstring_view typeText = base::Trim(data.substr(type + 6));
                // dword is set only when the type text is exactly "DWORD".
                u.dword = base::EqualsNoCase(typeText, L"DWORD");
                // Needs at least one character between the brackets: "HEX(1)" has six characters,
                // and substr(4, 1) yields "1".
                if (base::StartsWithNoCase(typeText, L"HEX(") && typeText.size() > 5 && typeText.back() == L')') {
                    const auto number = base::ParseInteger(typeText.substr(4, typeText.size() - 5));
                    // A registry value's type is a 32-bit number: a bigger one
                    // would wrap round to some other type when written.
                    if (!number || *number < 0 || *number > 0xFFFFFFFFll || !BytesFromHex(data.substr(0, type)))
                        return std::nullopt;
                    u.rawType = static_cast<unsigned long>(*number);
                }
                data = data.substr(0, type);
            }
            u.data = data;
        }
        u.valueName = rest;
        // "(DEFAULT)" names the key's default value, stored as an empty name.
        if (base::EqualsNoCase(u.valueName, L"(DEFAULT)")) u.valueName.clear();
    }
    // The hive name is found anywhere in the key, and text in front of it is dropped; a short form
    // such as "HKLM" matches none of these and is kept whole as the subkey.
    for (std::wstring_view hive : {L"HKEY_LOCAL_MACHINE", L"HKEY_CURRENT_USER", L"HKEY_CLASSES_ROOT", L"HKEY_USERS"}) {
        const std::size_t at = base::FindNoCase(key, hive);
        if (at == std::wstring_view::npos) continue;
        u.hive = hive;
        std::wstring_view sub = key.substr(at + hive.size());
        // Only one leading backslash is removed.
        if (!sub.empty() && sub.front() == L'\\') sub.remove_prefix(1);
        u.subkey = sub;
        return u;
    }
    // A key without hive name lies under HKEY_LOCAL_MACHINE.
    u.hive = L"HKEY_LOCAL_MACHINE";
    u.subkey = key;
    return u;
}

}  // namespace journal
