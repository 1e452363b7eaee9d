// Loads and parses a definition of 30,000 lines, plain and in its stored
// (scrambled) form, the way the setup does at start, and prints the time
// taken and the process's peak memory.  Figures only; nothing passes or
// fails on them.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "definition/definition_text.h"
#include "definition/install_items.h"
#include "definition/program_settings.h"
#include "definition/program_settings_parser.h"
#include "definition/sections.h"
#include "definition/stored_definition.h"
#include "fileio/code_pages.h"
#include "fileio/text_encoding.h"

namespace {

// Sets the install-line loop bound and the line count printed in the report.
constexpr int kLines = 30000;

// Little-endian byte-order mark FF FE, then the raw bytes of the wide characters, two per
// character as wchar_t is on Windows.
std::string Utf16WithMark(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

std::wstring BigDefinition() {
    std::wstring text = L"<PROGRAMINFO>\r\nNAME:Bench Product\r\nVERSION:1.0\r\n</PROGRAMINFO>\r\n<INSTALL>\r\n";
    // The header has five lines and the counter starts at 6. The loop stops when it reaches kLines
    // - 8, giving 29,986 install lines whose folders repeat by i % 50.
    int lines = 6;
    for (int i = 0; lines < kLines - 8; ++i, ++lines)
        text += L"\\files\\folder" + std::to_wstring(i % 50) + L"\\file" + std::to_wstring(i) +
                L".dat<TO><PROGRAMFOLDER>\\data\\file" + std::to_wstring(i) + L".dat\r\n";
    text += L"</INSTALL>\r\n<REGISTRY>\r\nSETKEYVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench<VALUE>Path<TO><PROGRAMFOLDER>\r\n"
            L"</REGISTRY>\r\n<MISCELLANEOUS>\r\nKEEPLOGFILE:1\r\n</MISCELLANEOUS>\r\n";
    return text;
}

// Converts counter ticks to milliseconds by dividing by the counter frequency, which is read again
// on every call.
double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return t;
}

// Everything the setup does with the bytes before the wizard appears; the
// steps' times are printed one by one.
std::size_t LoadAndParse(const std::string& stored) {
    LARGE_INTEGER t0 = Now();
    // The plain and the scrambled input both take this same path, starting with
    // DecByteArrayBinary.
    std::string plain = definition::DecByteArrayBinary(stored);
    auto decoded = std::make_unique<fileio::DecodedBuffer>(fileio::DecodeBuffer(
        fileio::ByteView(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), fileio::kCodePageAuto));
    // The setup gives each step's input back as soon as the next step has
    // its output.
    plain.clear();
    // shrink_to_fit, not clear alone, gives the buffer back, so the peak working set reflects one
    // copy held at a time.
    plain.shrink_to_fit();
    definition::ParseContext context;
    // Every OS condition in the definition counts as not matching.
    context.osMatches = [](std::wstring_view) { return false; };
    context.setupFolder = L"C:\\Bench";
    LARGE_INTEGER t1 = Now();
    definition::DefinitionText text = definition::PrepareDefinitionText(decoded->text, context);
    // The decoded text is dropped for the same reason once the lines exist.
    decoded.reset();
    LARGE_INTEGER t2 = Now();
    const definition::SectionTable sections = definition::FindSections(text.lines);
    LARGE_INTEGER t3 = Now();
    definition::ProgramSettings settings;
    // Two passes, numbered 1 and 2, fill the same settings object; the items step below takes
    // UninstallerExeName from it.
    definition::ParseProgramSettings(1, text.lines, sections, context, settings);
    definition::ParseProgramSettings(2, text.lines, sections, context, settings);
    LARGE_INTEGER t4 = Now();
    definition::ItemsContext itemsContext;
    itemsContext.SetupFolder = L"C:\\Bench";
    itemsContext.UninstallerExeName = settings.UninstallerExeName;
    const definition::InstallItems items =
        definition::ParseInstallItems(text.lines, definition::ItemSectionsOf(sections), itemsContext);
    LARGE_INTEGER t5 = Now();
    std::printf("  unscramble+decode %.1f ms, lines %.1f ms, sections %.1f ms, settings %.1f ms, items %.1f ms\n",
                Milliseconds(t0, t1), Milliseconds(t1, t2), Milliseconds(t2, t3), Milliseconds(t3, t4),
                Milliseconds(t4, t5));
    return items.InstallFiles.size();
}

// Counters mirrors PROCESS_MEMORY_COUNTERS: size, page faults, peak working set, then seven more
// SIZE_T counters. cb tells the function that size.
std::size_t PeakWorkingSetKb() {
    struct Counters {
        DWORD cb;
        DWORD pageFaultCount;
        SIZE_T peakWorkingSetSize;
        SIZE_T rest[7];
    } counters{};
    counters.cb = sizeof counters;
    using GetMemoryInfoFn = BOOL(WINAPI*)(HANDLE, void*, DWORD);
    // psapi.dll is loaded at run time, and 0 is returned when the function is missing or fails.
    // The peak covers the whole process life, including building both inputs.
    HMODULE psapi = ::LoadLibraryW(L"psapi.dll");
    auto get = psapi ? reinterpret_cast<GetMemoryInfoFn>(
                           reinterpret_cast<void*>(::GetProcAddress(psapi, "GetProcessMemoryInfo")))
                     : nullptr;
    if (get == nullptr || !get(::GetCurrentProcess(), &counters, counters.cb)) return 0;
    return counters.peakWorkingSetSize / 1024;
}

}  // namespace

int wmain() {
    const std::string plain = Utf16WithMark(BigDefinition());
    const std::string stored = definition::EncByteArrayBinary(plain);
    // Each pair holds a pointer, so the loop refers to plain and stored themselves.
    for (const auto& [label, bytes] : {std::pair{"plain", &plain}, std::pair{"scrambled", &stored}}) {
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        // The outer time also includes the step timings and their printf.
        const std::size_t files = LoadAndParse(*bytes);
        ::QueryPerformanceCounter(&end);
        std::printf("%-9s definition, %d lines (%zu KB): loaded and parsed in %.1f ms, %zu file items\n", label,
                    kLines, bytes->size() / 1024, Milliseconds(start, end), files);
    }
    std::printf("peak memory (working set): %zu KB\n", PeakWorkingSetKb());
    return 0;
}
