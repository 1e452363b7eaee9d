// Builds small definitions for the parser tests.
#pragma once

#include "definition/definition_errors.h"
#include "definition/definition_text.h"
#include "definition/program_settings_parser.h"
#include "definition/sections.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace definition_test {

// A definition with the given <PROGRAMINFO> lines, any further lines, and an
// empty <INSTALL> section; CR LF line ends.
inline std::wstring Definition(std::initializer_list<std::wstring_view> programInfo,
                               std::initializer_list<std::wstring_view> more = {}) {
    std::wstring text = L"<PROGRAMINFO>\r\n";
    for (auto line : programInfo) text.append(line).append(L"\r\n");
    text += L"</PROGRAMINFO>\r\n";
    for (auto line : more) text.append(line).append(L"\r\n");
    text += L"<INSTALL>\r\n</INSTALL>\r\n";
    return text;
}

inline definition::ParseContext Context(std::wstring commandLine = {}) {
    definition::ParseContext context;
    context.commandLine = std::move(commandLine);
    context.osMatches = [](std::wstring_view) { return false; };
    context.osMajor = 10;
    context.randomUnit = [] { return 0.0; };
    return context;
}

// Runs the passes 1..lastPass over text, as the startup does.
inline definition::ProgramSettings Parse(const std::wstring& text, int lastPass = 2,
                                         const definition::ParseContext& context = Context()) {
    auto prepared = definition::PrepareDefinitionText(text, context);
    const auto sections = definition::FindSections(prepared.lines);
    definition::ProgramSettings settings;
    for (int pass = 1; pass <= lastPass; ++pass)
        definition::ParseProgramSettings(pass, prepared.lines, sections, context, settings);
    return settings;
}

// The DefinitionError that parsing text throws (a failed expectation when
// none is thrown).
inline definition::DefinitionError ErrorOf(const std::wstring& text, int lastPass = 2,
                                           const definition::ParseContext& context = Context()) {
    try {
        Parse(text, lastPass, context);
    } catch (const definition::DefinitionError& error) {
        return error;
    }
    ADD_FAILURE() << "no DefinitionError";
    return definition::DefinitionError(L"");
}

}  // namespace definition_test
