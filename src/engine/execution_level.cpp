/*
 * Finds the requestedExecutionLevel that a program's manifest asks for, and switches the program
 * started at the end of setup to an elevated start when that level needs administrator rights. The
 * manifest is read from a file beside the program if there is one, else from the program's
 * embedded manifest resource. Both routes end in ExecutionLevelIn, which matches on upper-cased
 * text and returns the canonical spelling. CheckOpenProgramLevel stores the result in
 * OpenProgramLevel, even when it is empty, and logs it.
 */
#include "engine/execution_level.h"

#include "base/errors.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "fileio/code_pages.h"
#include "engine/user_launch.h"
#include "fileio/text_encoding.h"
#include "machine/command_text.h"

namespace engine {

// Matching is case-insensitive because the whole text is upper-cased. The element runs from the
// key to the next '>' (or to the end of the text), so a level word elsewhere in the manifest is
// ignored. Of the three levels, the first found in the fixed order wins. For example,
// level="requireAdministrator" yields requireAdministrator.
std::wstring ExecutionLevelIn(std::wstring_view manifestText) {
    const std::wstring upper = base::UpperCase(manifestText);
    const std::size_t key = upper.find(L"REQUESTEDEXECUTIONLEVEL");
    if (key == std::wstring::npos) return {};
    const std::size_t close = upper.find(L'>', key);
    const std::wstring_view element =
        std::wstring_view(upper).substr(key, close == std::wstring::npos ? std::wstring::npos : close - key);
    struct Level {
        const wchar_t* upper;
        const wchar_t* name;
    };
    for (const Level& level : {Level{L"ASINVOKER", L"asInvoker"}, Level{L"HIGHESTAVAILABLE", L"highestAvailable"},
                               Level{L"REQUIREADMINISTRATOR", L"requireAdministrator"}}) {
        if (element.find(level.upper) != std::wstring_view::npos) return level.name;
    }
    return {};
}

std::wstring GetRequestedExecutionLevel(RunState& s, const std::wstring& program) {
    try {
        const std::wstring beside = program + L".manifest";
        // When a manifest file exists beside the program, it alone decides, even if it names no
        // level. A read error returns empty rather than falling through to the embedded resource.
        if (base::FileExistsPlain(beside)) return ExecutionLevelIn(s.files.GetContents(beside, fileio::kCodePageAuto).text);
    } catch (const base::RuntimeError&) {
        return {};
    }
    // The program is loaded as a data file, so none of its code runs. Type 24 with id 1 is the
    // standard manifest resource of an executable.
    base::Module module(::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) return {};
    HRSRC info = ::FindResourceW(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    HGLOBAL loaded = info ? ::LoadResource(module.get(), info) : nullptr;
    const auto* data = loaded ? static_cast<const std::uint8_t*>(::LockResource(loaded)) : nullptr;
    if (data == nullptr) return {};
    // At most 100000 bytes of the resource are decoded.
    const std::size_t size = std::min<std::size_t>(::SizeofResource(module.get(), info), 100000);
    return ExecutionLevelIn(fileio::DecodeBuffer(fileio::ByteView(data, size), fileio::kCodePageAuto).text);
}

void CheckOpenProgramLevel(RunState& s) {
    if (s.OpenProgram.empty()) return;
    // The program is taken out of the command line. An empty result gives no level and is logged
    // as none detected.
    const std::wstring program = machine::ProgramPartOf(s.OpenProgram);
    const std::wstring level = program.empty() ? std::wstring() : GetRequestedExecutionLevel(s, program);
    s.OpenProgramLevel = level;
    if (level.empty()) {
        s.log.WriteEvent(L" - OpenProgram's detected requestedExecutionLevel: None detected");
        s.log.Write(L"");
        s.log.WriteEvent(L" - WARNING: The lack of a requestedExecutionLevel in a manifest signifies that your program "
               L"may not be fully Windows Vista/7 aware and thus may not operate as expected on Vista/7 (or "
               L"greater OS). It should install fine, but you may want to make sure your program operates as "
               L"you expect it to on these OS's.");
        s.log.Write(L"");
        return;
    }
    s.log.WriteEvent(L" - OpenProgram's detected requestedExecutionLevel: " + level);
    // Only these two levels switch the program to an elevated start, and only when it is not
    // already set to start elevated. asInvoker leaves the setting as it is.
    if ((level == L"requireAdministrator" || level == L"highestAvailable") && !OpenProgramElevated(s)) {
        s.run.openProgram.elevated = true;
        s.log.WriteEvent(L" - Because the requestedExecutionLevel specifies needing admin or "
                                  L"highestavailable, the program has been changed to be run as an elevated admin");
    }
}

}  // namespace engine
