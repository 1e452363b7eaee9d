/*
 * Works out the running program's folder, name and version from its own path and version resource,
 * and derives the engine version and window title from that resource's strings.
 * ProgramVersionString rebuilds the path from ExeFolder and ExeName, so ReadProgramFile must run
 * first; each string query reads the resource again.
 */
#include "session/program_file.h"

#include <vector>

#include "base/system_libraries.h"
#include "base/text.h"

namespace session {

namespace {

std::wstring ProgramPath(const Session& s) {
    return base::JoinPath(s.ExeFolder, s.ExeName + L".exe");
}

// Empty when the file has no version resource or it cannot be read, and every caller checks for
// that before querying.
std::vector<BYTE> VersionBlock(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = base::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> block(size);
    if (size == 0 || !base::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) block.clear();
    return block;
}

}  // namespace

void ReadProgramFile(Session& s) {
    std::vector<wchar_t> buffer(4096);
    DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A return equal to the buffer size means the path was cut short, so it is dropped; the folder
    // then stays empty and the name falls back to Setup.
    std::wstring path(buffer.data(), n < buffer.size() ? n : 0);
    std::size_t slash = path.rfind(L'\\');
    s.ExeFolder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (base::EndsWithNoCase(name, L".exe")) name.resize(name.size() - 4);
    s.ExeName = name.empty() ? L"Setup" : name;

    std::vector<BYTE> block = VersionBlock(path);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!block.empty() &&
        base::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
        fixed != nullptr && length >= sizeof(VS_FIXEDFILEINFO)) {
        // Only major, minor and the low word of the second half are taken; when the root block is
        // missing or too short, ExeVersion is left as it was.
        s.ExeVersion.major = HIWORD(fixed->dwFileVersionMS);
        s.ExeVersion.minor = LOWORD(fixed->dwFileVersionMS);
        s.ExeVersion.revision = LOWORD(fixed->dwFileVersionLS);
    }
}

std::wstring ProgramVersionString(const Session& s, const wchar_t* name) {
    std::vector<BYTE> block = VersionBlock(ProgramPath(s));
    if (block.empty()) return {};
    struct Translation {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    std::vector<Translation> tried;
    if (base::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                         reinterpret_cast<void**>(&translations), &length)) {
        tried.assign(translations, translations + length / sizeof(Translation));
    }
    // Two fixed pairs are tried after the resource's own translations, and the first string found
    // wins.
    tried.push_back({0x0409, 1200});
    tried.push_back({0x0409, 1252});
    for (const auto& t : tried) {
        wchar_t query[96];
        // For language 0x0409 and code page 1200 (0x04b0) the block name is 040904b0.
        wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\%s", t.language, t.codePage, name);
        wchar_t* value = nullptr;
        if (base::VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &length) &&
            value != nullptr && length > 0) {
            // The length counts characters and may include the terminator, so the text is cut at
            // the first NUL.
            std::wstring text(value, length);
            std::size_t nul = text.find(L'\0');
            if (nul != std::wstring::npos) text.resize(nul);
            return text;
        }
    }
    return {};
}

std::wstring EngineVersionFrom(const engine::ExeVersionInfo& version, const std::wstring& comments,
                               const std::wstring& comments2) {
    std::wstring result = std::to_wstring(version.major) + L"." + std::to_wstring(version.minor);
    if (version.major != 0) return result;
    // With major 0 and Comments reading "built with KVX SETUP V7.2 beta" the result is 7.2; with
    // no space after the marker the whole rest is taken, and with no marker in either string
    // "0.minor" is returned.
    constexpr std::wstring_view marker = L"KVX SETUP V";
    for (const std::wstring* text : {&comments, &comments2}) {
        std::size_t at = base::FindNoCase(*text, marker);
        if (at == std::wstring::npos) continue;
        std::wstring rest = text->substr(at + marker.size());
        return rest.substr(0, rest.find(L' '));
    }
    return result;
}

std::wstring AppTitleFrom(const std::wstring& fileDescription, const std::wstring& current) {
    if (fileDescription.empty() || base::ContainsNoCase(fileDescription, L"KVX SETUP")) return current;
    return fileDescription.size() > 39 ? L"Setup" : fileDescription;
}

}  // namespace session
