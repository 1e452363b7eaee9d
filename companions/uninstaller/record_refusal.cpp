/*
 * Builds the texts shown when nothing vouches for a record: a reason picked from the origin's
 * entry check, and a preview of what the record would change, capped in length.
 */
#include "record_refusal.h"

#include <vector>

namespace uninstaller {

namespace {

constexpr std::size_t kLinesShown = 12;

}  // namespace

std::wstring RefusalReason(const records::RecordOrigin& origin, const std::wstring& recordPath) {
    // Only a changed entry check gets its own reason; every other unvouched origin gets the second
    // text.
    if (origin.entryCheck == records::RecordCheck::Changed)
        return L"The uninstall information was changed after the program was installed:\r\n" + recordPath;
    return L"No Add/Remove Programs entry vouches for this uninstall information, and it lies where others than "
           L"administrators can change it:\r\n" + recordPath;
}

std::wstring WhatItWouldChange(const journal::InstalledRecord& record) {
    std::vector<std::wstring> lines;
    for (const journal::Change& file : record.files) lines.push_back(file.path);
    for (const std::wstring& line : record.registryLines) lines.push_back(line);
    for (const std::wstring& folder : record.createdFolders) lines.push_back(folder);
    for (const std::wstring& command : record.runPrograms) lines.push_back(L"Run: " + command);
    for (const std::wstring& line : record.notHandled) lines.push_back(line);
    std::wstring text;
    // With 15 lines, the first 12 are shown, followed by "... and 3 more".
    for (std::size_t i = 0; i < lines.size() && i < kLinesShown; ++i) text += L"\r\n" + lines[i];
    if (lines.size() > kLinesShown) text += L"\r\n... and " + std::to_wstring(lines.size() - kLinesShown) + L" more";
    return text;
}

}  // namespace uninstaller
