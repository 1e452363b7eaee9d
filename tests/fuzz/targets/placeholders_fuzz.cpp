// The placeholder grammar of the definition lines (folders, dates, accounts,
// special-folder codes, registry values, environment variables), over a
// system whose answers are full of placeholders themselves.  Input: one
// byte of settings, then the definition's text.
#include "fuzz_support.h"
#include "fuzz_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::wstring text = fuzz::FileText(fuzz::Bytes(data + 1, size - 1));
    std::vector<std::wstring> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::size_t before = 0;
    for (const std::wstring& line : lines) before += line.size();

    fuzz::FuzzSystem system;
    bool needsAdminFolders = false;
    definition::ReplaceStageOne(lines, fuzz::FuzzInputs(data[0]), system, needsAdminFolders);
    // Every replacement is bounded by the text it replaces: no replacement
    // is itself replaced again, so the text grows by a bounded factor.
    std::size_t after = 0;
    for (const std::wstring& line : lines) after += line.size();
    fuzz::Check(after <= 64 * (before + 1), "placeholders replaced over and over");
    return 0;
}
