/*
 * Reads a package's definition and checks it the way Setup.exe does. EmbeddedDefinition copies an
 * RCDATA resource out of a program that is loaded only as data. CheckPackage takes the definition
 * from a program or from KVXset.dat in the package folder and hands it to CheckDefinitionBytes.
 * That function unscrambles and decodes the bytes, runs the definition checker, prints every
 * problem and reports whether any of them is fatal.
 */
#include "check.h"

#include <windows.h>

#include <cstdio>
#include <optional>

#include "definition/definition_check.h"
#include "definition/definition_errors.h"
#include "definition/stored_definition.h"
#include "file_bytes.h"
#include "fileio/encoding_sniffer.h"
#include "fileio/file_checks.h"
#include "fileio/text_encoding.h"

namespace package_tool {

namespace {

constexpr int kDefinitionResourceId = 17;

bool PathExists(const std::wstring& path, bool folder) { return fileio::PathOfKindExists(path, folder, true); }

// A path without a separator gives ".", so "Setup.exe" looks for KVXset.dat in the current
// directory; "C:\p\Setup.exe" gives "C:\p".
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> EmbeddedDefinition(const std::wstring& program) {
    // Loading as a data file maps the resources without running any of the program's code.
    HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<std::string> bytes;
    // Resource type 10 is RT_RCDATA.
    if (HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(kDefinitionResourceId), MAKEINTRESOURCEW(10))) {
        const char* data = static_cast<const char*>(::LockResource(::LoadResource(module, info)));
        if (data) bytes = std::string(data, ::SizeofResource(module, info));
    }
    ::FreeLibrary(module);
    return bytes;
}

bool CheckDefinitionBytes(const std::string& bytes, const std::wstring& packageFolder) {
    // The same steps as Setup.exe: unscramble, decode, parse.
    const std::string plain = definition::DecByteArrayBinary(bytes);
    const fileio::ByteView plainBytes(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
    // A definition in UTF-8 without a byte-order mark is rejected as fatal before any decoding.
    if (fileio::IsUnmarkedUtf8(plainBytes)) {
        std::fwprintf(stdout, L"definition: error: %ls\n", definition::UnmarkedUtf8Error().message.c_str());
        return false;
    }
    const fileio::DecodedBuffer decoded = fileio::DecodeBuffer(plainBytes, fileio::kCodePageAuto);
    bool fatal = false;
    for (const definition::CheckProblem& problem :
         definition::CheckDefinition(decoded.text, packageFolder, PathExists)) {
        fatal = fatal || problem.fatal;
        const std::wstring where = problem.line > 0 ? L"line " + std::to_wstring(problem.line) : L"definition";
        std::fwprintf(stdout, L"%ls: %ls: %ls\n", where.c_str(), problem.fatal ? L"error" : L"warning",
                      problem.text.c_str());
    }
    return !fatal;
}

int CheckPackage(const std::wstring& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        std::fwprintf(stderr, L"package-tool: %ls does not exist\n", target.c_str());
        return 1;
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring packageFolder = folder ? target : FolderOf(target);
    // A folder carries no resources, so for a folder only KVXset.dat is tried.
    std::optional<std::string> bytes = folder ? std::nullopt : EmbeddedDefinition(target);
    if (!bytes) bytes = ReadWholeFile(packageFolder + L"\\KVXset.dat");
    if (!bytes) {
        std::fwprintf(stderr, L"package-tool: no definition in %ls (neither carried by the program nor KVXset.dat)\n",
                      target.c_str());
        return 1;
    }
    if (!CheckDefinitionBytes(*bytes, packageFolder)) return 1;
    std::fwprintf(stdout, L"%ls: no fault that stops Setup.exe\n", target.c_str());
    return 0;
}

}  // namespace package_tool
