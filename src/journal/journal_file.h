// The journal file's text form: one writer of its lines and its one reader.
// It makes no system call, so the reader can be tested and fuzzed on its own:
// the file is whatever a killed run left behind, and the next start reads it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/change.h"

namespace journal {

// The lines a journal file starts with.
std::vector<std::wstring> HeaderLines(std::wstring_view product, std::wstring_view logPath);
// The line of one record, and the line that retracts the record numbered id
// (counted from 0 in the order they were written).
std::wstring RecordLine(const Change& change);
std::wstring RetractLine(std::size_t id);

// A journal file that a run left behind, as read back.
struct JournalFile {
    std::wstring product;
    std::wstring logPath;
    std::vector<Change> changes;  // retracted ones left out
};
// Nothing when the text is no journal.
std::optional<JournalFile> ParseJournalFile(std::wstring_view text);

}  // namespace journal
