// From the deciphered text to the definition lines the parsers read, and
// the diagnostic dumps of "/DATDIAG" and "/DATDIAG2".
#pragma once

#include "definition/definition_lines.h"
#include "definition/parse_context.h"

#include <string>
#include <string_view>
#include <vector>

namespace definition {

struct DefinitionText {
    DefinitionLines rawLines;          // every line, before the conditional blocks ("/DATDIAG" only)
    DefinitionLines lines;             // the kept lines: what every parser reads
    DefinitionLines upgradeFileLines;  // <UPGRADEFILES> content, at most 999
};

// Uses context.osMatches for the "IFCONDITION:" blocks; keeps rawLines only
// when context.commandLine holds "/DATDIAG" (or "/DATDIAG2").
DefinitionText PrepareDefinitionText(std::wstring_view text, const ParseContext& context);

// "/TESTMODE" on the command line.
bool IsTestMode(std::wstring_view commandLine);

struct DiagnosticDump {
    const wchar_t* fileName;  // in the current directory
    std::wstring text;        // to be written in the definition's code page with its mark
};

// "/DATDIAG" dumps the lines before the conditional blocks to
// "KVXset-noenc.dat"; "/DATDIAG2" also dumps the kept lines to
// "KVXset-noenc-afterprocessing.dat" (and, holding "/DATDIAG", the first
// file as well).  Each line is followed by CR LF.
std::vector<DiagnosticDump> DiagnosticDumps(std::wstring_view commandLine,
                                            const DefinitionText& definition);

}  // namespace definition
