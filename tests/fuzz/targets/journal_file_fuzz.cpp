// The journal file a killed run leaves behind, read by the next start to
// put the computer back.
#include "journal/journal_file.h"
#include "fuzz_support.h"

namespace {

bool Same(const journal::Change& a, const journal::Change& b) {
    return a.kind == b.kind && a.path == b.path && a.data == b.data && a.view == b.view && a.library == b.library &&
           a.registered == b.registered && a.rollbackOnly == b.rollbackOnly;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = fuzz::FileText(fuzz::Bytes(data, size));
    const std::optional<journal::JournalFile> file = journal::ParseJournalFile(text);
    if (!file) return 0;

    // The journal written from what was read reads back record for record:
    // whatever the file held, every field survives its escaping.
    std::wstring rewritten;
    for (const std::wstring& line : journal::HeaderLines(file->product, file->logPath)) rewritten += line + L"\r\n";
    for (const journal::Change& change : file->changes) rewritten += journal::RecordLine(change) + L"\r\n";
    const std::optional<journal::JournalFile> again = journal::ParseJournalFile(rewritten);
    fuzz::Check(again && again->product == file->product && again->logPath == file->logPath &&
                    again->changes.size() == file->changes.size(),
                "a rewritten journal reads otherwise");
    for (std::size_t i = 0; i < again->changes.size(); ++i)
        fuzz::Check(Same(again->changes[i], file->changes[i]), "a rewritten journal record reads otherwise");
    return 0;
}
