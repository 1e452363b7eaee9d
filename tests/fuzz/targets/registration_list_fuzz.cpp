// The post-restart registration list that the helper reads at the next
// logon to register the libraries that were in use during the installation.
#include "journal/stored_forms.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = fuzz::FileText(fuzz::Bytes(data, size));
    const std::optional<journal::RegistrationList> list = journal::ParseRegistrationList(text);
    if (!list) return 0;

    // A list written from what was read names the same files the same way.
    std::wstring rewritten = list->inUseBase + L"\r\n" + list->programId + L"\r\n";
    for (const journal::Change& file : list->files) {
        fuzz::Check(!file.path.empty(), "a listed file without a path");
        rewritten += journal::RegistrationListLine(file.path, file.view == 64, file.registered) + L"\r\n";
    }
    const std::optional<journal::RegistrationList> again = journal::ParseRegistrationList(rewritten);
    fuzz::Check(again && again->inUseBase == list->inUseBase && again->programId == list->programId &&
                    again->files.size() == list->files.size(),
                "a rewritten list reads otherwise");
    for (std::size_t i = 0; i < again->files.size(); ++i) {
        const journal::Change& a = again->files[i];
        const journal::Change& b = list->files[i];
        fuzz::Check(a.path == b.path && a.registered == b.registered && (a.view == 64) == (b.view == 64),
                    "a rewritten list line reads otherwise");
    }
    return 0;
}
