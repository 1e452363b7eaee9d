/*
 * Filters split definition lines by operating-system blocks and pulls out the upgrade-file list.
 * ApplyConditionalBlocks walks the lines once with a single skipping flag. An IFCONDITION line
 * whose list the caller's matcher rejects turns the flag on, and any line holding /IFCONDITION
 * turns it off. Directive lines themselves are never kept. CollectUpgradeFileLines toggles a
 * collecting flag on the UPGRADEFILES tags in the same way.
 */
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
        // For "IFCONDITION: OS-XP, OS-7" the rest " OS-XP, OS-7" splits into "", "XP," and "7", so
        // the list is "XP,7".
        const std::size_t marker = rest.find(L"OS-");
        list += base::Trim(rest.substr(0, marker));
        if (marker == std::wstring_view::npos) break;
        rest.remove_prefix(marker + 3);
    }
    return list;
}

DefinitionLines ApplyConditionalBlocks(DefinitionLines lines, const OsListMatch& osMatches) {
    DefinitionLines kept;
    kept.reserve(lines.size());
    bool skipping = false;
    // Every line is tested, so without an upper-case copy of each.
    for (auto& line : lines) {
        const std::wstring_view trimmed = base::Trim(line);
        if (base::StartsWithNoCase(trimmed, kIfCondition)) {
            const std::wstring list = IfConditionList(base::UpperCase(trimmed));
            // An empty list leaves the flag as it was, and a matching list does not clear a skip
            // already in force.
            if (!list.empty() && !osMatches(list)) skipping = true;
        } else if (base::ContainsNoCase(trimmed, kEndIfCondition)) {
            skipping = false;
        } else if (!skipping) {
            kept.push_back(std::move(line));
        }
    }
    return kept;
}

DefinitionLines CollectUpgradeFileLines(const DefinitionLines& lines) {
    DefinitionLines collected;
    bool collecting = false;
    for (const auto& line : lines) {
        // Both tags end so: one search rules them out for nearly every line.
        const bool tagged = base::ContainsNoCase(line, L"UPGRADEFILES>");
        // The closing tag is tested first so that its own line is never collected;
        // "</UPGRADEFILES>" does not contain "<UPGRADEFILES>".
        if (tagged && base::ContainsNoCase(line, L"</UPGRADEFILES>")) collecting = false;
        if (tagged && base::ContainsNoCase(line, L"<UPGRADEFILES>")) {
            collecting = true;
        } else if (collecting && collected.size() < kMaxUpgradeFileLines) {
            collected.push_back(line);
        }
    }
    return collected;
}

}  // namespace definition
