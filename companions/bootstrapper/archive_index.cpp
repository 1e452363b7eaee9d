#include "archive_index.h"

#include <cstring>
#include <unordered_map>

#include "bundle_format.h"
#include "decimal_text.h"
#include "entry_path.h"

namespace bundle {

namespace {

wchar_t FoldCase(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Names as Windows compares them, near enough: two that differ only in the
// case of A to Z are the same file.  Other letters that Windows folds too
// are caught when the second file cannot be created over the first.
std::wstring Folded(const std::wstring& text) {
    std::wstring folded = text;
    for (wchar_t& c : folded) c = FoldCase(c);
    return folded;
}

// A name as a message can show it: control characters as "?", a very
// long one cut short.
std::wstring Shown(const std::wstring& path) {
    std::wstring shown = path.size() > 80 ? path.substr(0, 80) + L"..." : path;
    for (wchar_t& c : shown)
        if (c < 32) c = L'?';
    return L"\"" + shown + L"\"";
}

std::wstring Entry(std::size_t number, const std::wstring& path) {
    return L"entry " + DecimalText(number) + L", " + Shown(path) + L",";
}

// Every path seen so far, folded, with the entry that brought it and
// whether it is a file or a folder above one: one look-up per path and
// per folder above it, however many entries came before.
class Names {
public:
    // Empty when the entry fits beside the earlier ones.
    std::wstring Add(std::size_t number, const std::wstring& path) {
        const std::wstring folded = Folded(path);
        for (std::size_t slash = folded.find(L'\\'); slash != std::wstring::npos;
             slash = folded.find(L'\\', slash + 1)) {
            const auto [it, added] = seen_.try_emplace(folded.substr(0, slash), Seen{number, true});
            if (!added && !it->second.folder)
                return Entry(number, path) + L" puts a file inside entry " + DecimalText(it->second.number) +
                       L", " + Shown(path.substr(0, slash)) + L", which is a file";
        }
        const auto [it, added] = seen_.try_emplace(folded, Seen{number, false});
        if (added) return L"";
        if (it->second.folder)
            return Entry(number, path) + L" is a file where entry " + DecimalText(it->second.number) +
                   L" has a folder of that name";
        return Entry(number, path) + L" names the same file as entry " + DecimalText(it->second.number);
    }

private:
    struct Seen {
        std::size_t number;
        bool folder;
    };
    std::unordered_map<std::wstring, Seen> seen_;
};

}  // namespace

std::optional<std::vector<ArchiveEntry>> ParseArchiveIndex(const unsigned char* p, std::size_t size,
                                                           std::uint64_t dataSize, std::uint64_t unpackedSize,
                                                           std::wstring& fault) {
    std::vector<ArchiveEntry> entries;
    Names names;
    std::size_t at = 0;
    std::uint64_t packedTotal = 0, unpackedTotal = 0;
    bool hasSetup = false;
    const auto refuse = [&fault](std::wstring text) -> std::optional<std::vector<ArchiveEntry>> {
        fault = std::move(text);
        return std::nullopt;
    };
    while (at < size) {
        const std::size_t number = entries.size() + 1;
        if (size - at < 2) return refuse(L"the file list ends inside entry " + DecimalText(number));
        const std::size_t units = GetU16(p + at);
        at += 2;
        if (size - at < units * 2 + 1 + 8 + 8 + kDigestSize)
            return refuse(L"the file list ends inside entry " + DecimalText(number));
        ArchiveEntry entry;
        entry.path.reserve(units);
        for (std::size_t i = 0; i < units; ++i) entry.path.push_back(static_cast<wchar_t>(GetU16(p + at + 2 * i)));
        at += units * 2;
        entry.storage = p[at++];
        entry.size = GetU64(p + at);
        entry.packedSize = GetU64(p + at + 8);
        at += 16;
        std::memcpy(entry.digest.data(), p + at, kDigestSize);
        at += kDigestSize;
        if (const std::wstring why = EntryPathFault(entry.path); !why.empty())
            return refuse(Entry(number, entry.path) + L" " + why);
        if (entry.storage != kStored && entry.storage != kZlib)
            return refuse(Entry(number, entry.path) + L" is packed in an unknown way (" +
                          DecimalText(entry.storage) + L")");
        if (entry.storage == kStored && entry.packedSize != entry.size)
            return refuse(Entry(number, entry.path) + L" is stored as it is, yet its packed size differs from its size");
        // Compared before adding: a sum that wrapped round would add up.
        if (entry.packedSize > dataSize - packedTotal || entry.size > unpackedSize - unpackedTotal)
            return refuse(Entry(number, entry.path) + L" is larger than what the archive has left for it");
        if (std::wstring clash = names.Add(number, entry.path); !clash.empty()) return refuse(std::move(clash));
        packedTotal += entry.packedSize;
        unpackedTotal += entry.size;
        hasSetup = hasSetup || Folded(entry.path) == L"SETUP.EXE";
        entries.push_back(std::move(entry));
    }
    if (!hasSetup) return refuse(std::wstring(L"the file list has no ") + kSetupProgram);
    if (packedTotal != dataSize || unpackedTotal != unpackedSize)
        return refuse(L"the files add up to " + DecimalText(packedTotal) + L" packed and " +
                      DecimalText(unpackedTotal) + L" unpacked bytes, the archive holds " +
                      DecimalText(dataSize) + L" and " + DecimalText(unpackedSize));
    return entries;
}

}  // namespace bundle
