#include "definition/definition_text.h"

#include "base/text.h"
#include "definition/conditional_blocks.h"

namespace definition {

namespace {

std::wstring JoinLines(const DefinitionLines& lines) {
    std::wstring text;
    for (const auto& line : lines) text += line + L"\r\n";
    return text;
}

}  // namespace

DefinitionText PrepareDefinitionText(std::wstring_view text, const ParseContext& context) {
    DefinitionText definition;
    DefinitionLines raw = SplitDefinitionLines(text);
    // The lines before the conditional blocks are kept only for the dump
    // that asks for them: a large definition is not held twice for the
    // whole run.
    if (base::ContainsNoCase(context.commandLine, L"/DATDIAG")) {
        definition.lines = ApplyConditionalBlocks(raw, context.osMatches);
        definition.rawLines = std::move(raw);
    } else {
        definition.lines = ApplyConditionalBlocks(std::move(raw), context.osMatches);
    }
    definition.upgradeFileLines = CollectUpgradeFileLines(definition.lines);
    return definition;
}

bool IsTestMode(std::wstring_view commandLine) {
    return base::ContainsNoCase(commandLine, L"/TESTMODE");
}

std::vector<DiagnosticDump> DiagnosticDumps(std::wstring_view commandLine,
                                            const DefinitionText& definition) {
    std::vector<DiagnosticDump> dumps;
    if (base::ContainsNoCase(commandLine, L"/DATDIAG"))
        dumps.push_back({L"KVXset-noenc.dat", JoinLines(definition.rawLines)});
    if (base::ContainsNoCase(commandLine, L"/DATDIAG2"))
        dumps.push_back({L"KVXset-noenc-afterprocessing.dat", JoinLines(definition.lines)});
    return dumps;
}

}  // namespace definition
