// Table-driven key tests shared by the section parsers.  Each section has a
// table of rules in the order its keys are tested; every rule whose key the
// line holds is applied, so one line may set several keys and a later rule
// for the same field wins.
#pragma once

#include "base/text.h"
#include "definition/definition_errors.h"
#include "definition/key_line.h"
#include "definition/parse_context.h"
#include "definition/program_settings.h"
#include "definition/setting_values.h"

#include <span>
#include <string>
#include <string_view>

namespace definition::detail {

using ApplyKey = void (*)(ProgramSettings&, std::wstring_view value, const ParseContext&);

struct KeyRule {
    std::wstring_view key;
    KeyPlace place;
    ApplyKey apply;
};

inline void ApplyKeyRules(const KeyLine& line, std::span<const KeyRule> rules,
                          ProgramSettings& settings, const ParseContext& context) {
    for (const auto& rule : rules) {
        try {
            if (auto value = line.Value(rule.key, rule.place)) rule.apply(settings, *value, context);
        } catch (DefinitionError& error) {
            if (error.key.empty()) error.key = rule.key;
            throw;
        }
    }
}

template <auto Field>
void SetText(ProgramSettings& s, std::wstring_view value, const ParseContext&) {
    s.*Field = std::wstring(value);
}

template <auto Field>
void SetUpperText(ProgramSettings& s, std::wstring_view value, const ParseContext&) {
    s.*Field = base::UpperCase(value);
}

template <auto Field>
void SetFlag(ProgramSettings& s, std::wstring_view value, const ParseContext&) {
    s.*Field = FlagValue(value);
}

template <auto Field>
void SetInteger(ProgramSettings& s, std::wstring_view value, const ParseContext&) {
    s.*Field = IntegerValue(value);
}

}  // namespace definition::detail
