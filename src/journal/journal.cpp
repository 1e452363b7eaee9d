#include "journal/journal.h"

#include "base/errors.h"

namespace journal {

void Journal::OpenFile(const std::wstring& path, const std::wstring& product, const std::wstring& logPath) {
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
    for (const Entry& entry : entries_) {
        Append(RecordLine(entry.change));
        if (entry.retracted) Append(RetractLine(static_cast<Id>(&entry - entries_.data())));
    }
    Flush();
}

Journal::Id Journal::Record(Change change) {
    if (file_) Append(RecordLine(change));
    entries_.push_back({std::move(change), false});
    return entries_.size() - 1;
}

void Journal::Retract(Id id) {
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

void Journal::Clear() { entries_.clear(); }

std::vector<Change> Journal::Changes() const {
    std::vector<Change> changes;
    changes.reserve(entries_.size());
    for (const Entry& entry : entries_)
        if (!entry.retracted) changes.push_back(entry.change);
    return changes;
}

bool Journal::Empty() const {
    for (const Entry& entry : entries_)
        if (!entry.retracted) return false;
    return true;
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
