/*
 * Turns the setup's switch text into Instructions and the requirement-links list into entries, and
 * answers the lookups and address checks the helper makes. ParseInstructions puts a blank in front
 * of the text so that every switch, the first included, is found by searching for a blank and a
 * slash. ValueEnd cuts each value at the next known switch. ParseRequirementList works line by
 * line, splits on vertical bars, and peels an optional trailing digest field off the arguments.
 */
#include "instructions.h"

#include <cwctype>

#include "base/text.h"

namespace internet_update {

namespace {

// The switches that end a value: the next " /URL:", " /RMODE", " /DL:" or
// " /DEV" (a list address may hold blanks).
std::size_t ValueEnd(std::wstring_view text, std::size_t from) {
    std::size_t end = text.size();
    // A value runs to the end of the text unless a later switch starts first. For example, in "
    // /URL:a b /DL:x", reading from 6, the nearest switch is " /DL:" at 9, so the value is "a b".
    for (std::wstring_view next : {L" /URL:", L" /RMODE", L" /DL:", L" /DEV"}) {
        const std::size_t at = base::FindNoCase(text, next, from);
        if (at != std::wstring_view::npos && at < end) end = at;
    }
    return end;
}

}  // namespace

Instructions ParseInstructions(std::wstring_view text) {
    Instructions result;
    const std::wstring padded = L" " + std::wstring(text);
    const std::wstring_view all = padded;
    if (const std::size_t url = base::FindNoCase(all, L" /URL:"); url != std::wstring_view::npos) {
        const std::size_t from = url + 6;
        result.listAddress = base::TrimmedCopy(all.substr(from, ValueEnd(all, from) - from));
    }
    // Every /DL: is read, in order. Searching again from at + 1 moves past the one just read, and
    // empty names are dropped.
    for (std::size_t at = base::FindNoCase(all, L" /DL:"); at != std::wstring_view::npos;
         at = base::FindNoCase(all, L" /DL:", at + 1)) {
        const std::size_t from = at + 5;
        std::wstring name = base::TrimmedCopy(all.substr(from, ValueEnd(all, from) - from));
        if (!name.empty()) result.downloads.push_back(std::move(name));
    }
    // /DEV counts only when no /URL: value was given.
    result.fromFile = base::FindNoCase(all, L" /DEV") != std::wstring_view::npos && result.listAddress.empty();
    return result;
}

std::vector<ListEntry> ParseRequirementList(std::wstring_view text) {
    std::vector<ListEntry> list;
    while (!text.empty()) {
        const std::size_t end = text.find(L'\n');
        std::wstring_view line = text.substr(0, end);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);  // CR LF lists
        line = base::Trim(line);
        text = end == std::wstring_view::npos ? std::wstring_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == L';') continue;
        const std::size_t first = line.find(L'|');
        // A line without any bar is skipped. A line with only one bar gives an entry with empty
        // arguments.
        if (first == std::wstring_view::npos) continue;
        const std::size_t second = line.find(L'|', first + 1);
        ListEntry entry;
        entry.name = base::TrimmedCopy(line.substr(0, first));
        entry.address = base::TrimmedCopy(line.substr(first + 1, second == std::wstring_view::npos
                                                                      ? std::wstring_view::npos
                                                                      : second - first - 1));
        if (second != std::wstring_view::npos) entry.arguments = base::TrimmedCopy(line.substr(second + 1));
        // Only the last bar can start a digest. If that last field does not begin with sha256:, it
        // stays in the arguments, bar and all.
        const std::size_t last = entry.arguments.rfind(L'|');
        if (last != std::wstring::npos) {
            const std::wstring digest = base::TrimmedCopy(std::wstring_view(entry.arguments).substr(last + 1));
            if (base::StartsWithNoCase(digest, L"sha256:")) {
                entry.sha256 = digest.substr(7);
                // The digest is lowered so it compares equal to lower-case hex whatever case the
                // list used.
                for (wchar_t& c : entry.sha256) c = static_cast<wchar_t>(::towlower(c));
                entry.arguments = base::TrimmedCopy(std::wstring_view(entry.arguments).substr(0, last));
            }
        }
        list.push_back(std::move(entry));
    }
    return list;
}

std::optional<ListEntry> FindEntry(const std::vector<ListEntry>& list, std::wstring_view name) {
    for (const ListEntry& entry : list)
        if (base::EqualsNoCase(entry.name, base::Trim(name))) return entry;
    return std::nullopt;
}

bool IsInternetAddress(std::wstring_view address) {
    return base::StartsWithNoCase(address, L"http://") || base::StartsWithNoCase(address, L"https://") ||
           base::StartsWithNoCase(address, L"ftp://");
}


bool IsAuthenticatedAddress(std::wstring_view address) {
    return !IsInternetAddress(address) || base::StartsWithNoCase(address, L"https://");
}

}  // namespace internet_update
