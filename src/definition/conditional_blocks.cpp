#include "definition/conditional_blocks.h"

#include "base/text.h"

namespace definition {

namespace {

constexpr std::wstring_view kIfCondition = L"IFCONDITION:";
constexpr std::wstring_view kEndIfCondition = L"/IFCONDITION";

}  // namespace

std::wstring IfConditionList(std::wstring_view upperTrimmedLine) {
    std::wstring_view rest = upperTrimmedLine.substr(kIfCondition.size());
    std::wstring list;
    for (;;) {
        const std::size_t marker = rest.find(L"OS-");
        list += base::Trim(rest.substr(0, marker));
        if (marker == std::wstring_view::npos) break;
        rest.remove_prefix(marker + 3);
    }
    return list;
}

DefinitionLines ApplyConditionalBlocks(const DefinitionLines& lines, const OsListMatch& osMatches) {
    DefinitionLines kept;
    kept.reserve(lines.size());
    bool skipping = false;
    for (const auto& line : lines) {
        const std::wstring upper = base::UpperCase(base::Trim(line));
        if (upper.starts_with(kIfCondition)) {
            const std::wstring list = IfConditionList(upper);
            if (!list.empty() && !osMatches(list)) skipping = true;
        } else if (upper.find(kEndIfCondition) != std::wstring::npos) {
            skipping = false;
        } else if (!skipping) {
            kept.push_back(line);
        }
    }
    return kept;
}

DefinitionLines CollectUpgradeFileLines(const DefinitionLines& lines) {
    DefinitionLines collected;
    bool collecting = false;
    for (const auto& line : lines) {
        const std::wstring upper = base::UpperCase(line);
        if (upper.find(L"</UPGRADEFILES>") != std::wstring::npos) collecting = false;
        if (upper.find(L"<UPGRADEFILES>") != std::wstring::npos) {
            collecting = true;
        } else if (collecting && collected.size() < kMaxUpgradeFileLines) {
            collected.push_back(line);
        }
    }
    return collected;
}

}  // namespace definition
