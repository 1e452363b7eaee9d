/*
 * Writes and reads the text of the journal file that a run appends to as it works. HeaderLines,
 * RecordLine and RetractLine produce the lines, and ParseJournalFile reads the whole text back
 * into the product, the log path and the changes still in force. Records are numbered by their
 * place among the "R" lines the reader accepts, and an "X" line marks an earlier one as retracted.
 * Retracted records are dropped only once the whole text has been read. Escape keeps every field
 * free of tabs and line breaks, so that Fields can split a line on tabs alone.
 */
#include "journal/journal_file.h"

#include "base/text.h"

namespace journal {

namespace {

// The file's own lines: "R", the kind, the flags, the view, the path, the
// data and "." separated by tabs, or "X" and the number of a retracted record.
// A field's "%", tab and line breaks are written as "%25", "%09", "%0D" and
// "%0A", so any registry data fits on one line.
constexpr wchar_t kMagic[] = L"KVXJOURNAL:1";

// Pairs a kind with the name written for it; both lookups below search the table from the start.
struct KindName {
    ChangeKind kind;
    const wchar_t* name;
};
// A kind missing from this table is written with an empty name, which KindNamed never matches, so
// the reader skips that record.
constexpr KindName kKindNames[] = {
    {ChangeKind::FolderCreated, L"FOLDER"},     {ChangeKind::FileInstalled, L"FILE"},
    {ChangeKind::ExtraFile, L"EXTRA"},          {ChangeKind::FileBackedUp, L"BACKUP"},
    {ChangeKind::FileSetAside, L"ASIDE"},
    {ChangeKind::BackupIndex, L"INDEX"},        {ChangeKind::ReplacedAtRestart, L"RESTART"},
    {ChangeKind::RegistryUndo, L"REGISTRY"},
    {ChangeKind::FileCarried, L"CARRIED"},      {ChangeKind::TaskCreated, L"TASK"},
};

// Example: "a\tb%" becomes "a%09b%25"; every other character is copied as it is.
std::wstring Escape(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'%': out += L"%25"; break;
            case L'\t': out += L"%09"; break;
            case L'\r': out += L"%0D"; break;
            case L'\n': out += L"%0A"; break;
            default: out += c;
        }
    }
    return out;
}

// Decodes only the four codes Escape writes, and only in upper case: "%41", "%0a" or a "%" among
// the last two characters stays as it stands.
std::wstring Unescape(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 2 < text.size()) {
            const std::wstring_view code = text.substr(i + 1, 2);
            wchar_t c = 0;
            if (code == L"25") c = L'%';
            else if (code == L"09") c = L'\t';
            else if (code == L"0D") c = L'\r';
            else if (code == L"0A") c = L'\n';
            if (c != 0) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Always yields at least one field: an empty line gives one empty field, and "a\t\tb" gives three
// with an empty middle one.
std::vector<std::wstring_view> Fields(std::wstring_view line) {
    std::vector<std::wstring_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find(L'\t', start);
        // For the last field the length is npos, which takes the rest of the line.
        fields.push_back(line.substr(start, tab == std::wstring_view::npos ? tab : tab - start));
        if (tab == std::wstring_view::npos) return fields;
        start = tab + 1;
    }
}

std::optional<ChangeKind> KindNamed(std::wstring_view name) {
    for (const KindName& k : kKindNames)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

const wchar_t* NameOf(ChangeKind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return L"";
}

}  // namespace

std::vector<std::wstring> HeaderLines(std::wstring_view product, std::wstring_view logPath) {
    return {kMagic, L"PRODUCT:" + Escape(product), L"LOG:" + Escape(logPath)};
}

// The flag letters L, Y and B appear in that order, and the field is empty when none is set; a
// plain file at view 0 writes "R\tFILE\t\t0\t<path>\t<data>\t.".
std::wstring RecordLine(const Change& change) {
    std::wstring flags;
    if (change.library) flags += L'L';
    if (change.registered) flags += L'Y';
    if (change.rollbackOnly) flags += L'B';
    return L"R\t" + std::wstring(NameOf(change.kind)) + L"\t" + flags + L"\t" + std::to_wstring(change.view) + L"\t" +
           Escape(change.path) + L"\t" + Escape(change.data) + L"\t.";
}

// The id is the record's index among the records written, counted from 0.
std::wstring RetractLine(std::size_t id) { return L"X\t" + std::to_wstring(id); }

// Lines end at CR or LF, so a CR LF pair leaves an empty line between them, and that line is
// skipped.
std::optional<JournalFile> ParseJournalFile(std::wstring_view text) {
    JournalFile file;
    struct Read {
        Change change;
        bool retracted = false;
    };
    std::vector<Read> records;
    bool sawMagic = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        // The first non-empty line must be the magic line, or the text is no journal.
        if (!sawMagic) {
            if (line != kMagic) return std::nullopt;
            sawMagic = true;
            continue;
        }
        // A PRODUCT or LOG line may come anywhere after the magic line, and a later one overrides
        // an earlier one.
        if (line.starts_with(L"PRODUCT:")) { file.product = Unescape(line.substr(8)); continue; }
        if (line.starts_with(L"LOG:")) { file.logPath = Unescape(line.substr(4)); continue; }
        const std::vector<std::wstring_view> fields = Fields(line);
        // Fields always returns at least one field, so fields[0] exists.
        if (fields[0] == L"X" && fields.size() == 2) {
            const auto id = base::ParseInteger(fields[1]);
            // A retraction can only reach a record already read; a negative, unparsable or too
            // high number is ignored, and retracting the same record twice does nothing more.
            if (id && *id >= 0 && static_cast<std::size_t>(*id) < records.size()) records[*id].retracted = true;
            continue;
        }
        // A last line cut short by the end of the process lacks its closing
        // field: it is no record.
        if (fields[0] != L"R" || fields.size() != 7 || fields[6] != L".") continue;
        const auto kind = KindNamed(fields[1]);
        if (!kind) continue;
        Change change;
        change.kind = *kind;
        // The flag letters are looked for anywhere in the field, so their order does not matter.
        change.library = fields[2].find(L'L') != std::wstring_view::npos;
        change.registered = fields[2].find(L'Y') != std::wstring_view::npos;
        change.rollbackOnly = fields[2].find(L'B') != std::wstring_view::npos;
        // A bitness is 64, 32 or none; any other number (4294967360 would
        // wrap round to 64) is none.
        const std::optional<std::int64_t> view = base::ParseInteger(fields[3]);
        change.view = view && (*view == 64 || *view == 32) ? static_cast<int>(*view) : 0;
        change.path = Unescape(fields[4]);
        change.data = Unescape(fields[5]);
        records.push_back({std::move(change), false});
    }
    // Empty text, or text holding only line breaks, is no journal either.
    if (!sawMagic) return std::nullopt;
    for (Read& read : records)
        if (!read.retracted) file.changes.push_back(std::move(read.change));
    return file;
}

}  // namespace journal
