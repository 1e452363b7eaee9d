/*
 * Keeps a run's changes in a compact in-memory list and, once a file is open, writes each record
 * and retraction to it as a UTF-16 line. Entries hold spans into one shared text buffer, and
 * changes recorded one after another in the same folder share its span. An Id is an entry's index.
 */
#include "journal/journal.h"

#include "base/errors.h"

namespace journal {

void Journal::OpenFile(const std::wstring& path, const std::wstring& product, const std::wstring& logPath) {
    // Closing the old handle first lets CREATE_ALWAYS reopen the same path.
    file_.reset();  // a second attempt of the same run writes the file anew
    file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) throw base::Win32Error(L"CreateFileW", ::GetLastError(), path);
    path_ = path;
    static constexpr unsigned char kBom[] = {0xFF, 0xFE};
    DWORD written = 0;
    ::WriteFile(file_.get(), kBom, sizeof kBom, &written, nullptr);
    for (const std::wstring& line : HeaderLines(product, logPath)) Append(line);
    // What was recorded before the file existed goes first.
    Change change;
    // Entries recorded before the file opened are written with their retractions, so the file
    // matches memory; an entry's Id is recovered from its address.
    for (const Entry& entry : entries_) {
        Append(RecordLine(Load(entry, change)));
        if (entry.retracted) Append(RetractLine(static_cast<Id>(&entry - entries_.data())));
    }
    Flush();
}

Journal::Id Journal::Record(Change change) {
    // The line reaches the file before the entry is kept, so a throw from Append leaves the change
    // unrecorded in memory too.
    if (file_) Append(RecordLine(change));
    const std::wstring_view path = change.path;
    const std::size_t cut = path.rfind(L'\\') + 1;  // 0 without a backslash
    Entry entry;
    entry.folder = KeepFolder(path.substr(0, cut));
    entry.name = Keep(path.substr(cut));
    entry.data = Keep(change.data);
    entry.view = change.view;
    entry.kind = change.kind;
    entry.library = change.library;
    entry.registered = change.registered;
    entry.rollbackOnly = change.rollbackOnly;
    entries_.push_back(entry);
    return entries_.size() - 1;
}

void Journal::Retract(Id id) {
    // An unknown id or a second retraction does nothing, so the file gets at most one retract line
    // per entry.
    if (id >= entries_.size() || entries_[id].retracted) return;
    entries_[id].retracted = true;
    if (file_) Append(RetractLine(id));
}

void Journal::Flush() {
    if (file_) ::FlushFileBuffers(file_.get());
}

void Journal::Discard() {
    if (!file_) return;
    file_.reset();
    ::DeleteFileW(path_.c_str());
    path_.clear();
}

void Journal::Clear() {
    // Only memory is emptied; an open file keeps its lines, and later records are appended after
    // them.
    entries_.clear();
    text_.clear();
    lastFolder_ = {};
}

std::vector<Change> Journal::Changes() const {
    std::vector<Change> changes;
    changes.reserve(entries_.size());
    ForEachChange([&changes](const Change& change) { changes.push_back(change); });
    return changes;
}

bool Journal::Empty() const {
    for (const Entry& entry : entries_)
        if (!entry.retracted) return false;
    return true;
}

Journal::Span Journal::Keep(std::wstring_view text) {
    // Spans hold offsets, not pointers, so text_ may reallocate without spoiling earlier spans.
    const Span span{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(text.size())};
    text_.append(text);
    return span;
}

Journal::Span Journal::KeepFolder(std::wstring_view folder) {
    // Only the last folder is compared: folders A, A share one span, while A, B, A keep A's text
    // twice.
    if (Text(lastFolder_) != folder) lastFolder_ = Keep(folder);
    return lastFolder_;
}

Change& Journal::Load(const Entry& entry, Change& change) const {
    change.kind = entry.kind;
    change.path.assign(Text(entry.folder)).append(Text(entry.name));
    change.data.assign(Text(entry.data));
    change.view = entry.view;
    change.library = entry.library;
    change.registered = entry.registered;
    change.rollbackOnly = entry.rollbackOnly;
    return change;
}

void Journal::Append(const std::wstring& line) {
    // Straight to the file, unbuffered: once WriteFile returns the record
    // outlives this process, whatever ends it.
    const std::wstring text = line + L"\r\n";
    DWORD written = 0;
    if (!::WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr) ||
        written != text.size() * sizeof(wchar_t))
        throw base::Win32Error(L"WriteFile", ::GetLastError(), path_);
}

}  // namespace journal
