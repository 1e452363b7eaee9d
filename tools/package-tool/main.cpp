// package-tool: turns a package author's files into what Setup.exe reads.
//
//   package-tool scramble <plain definition> <stored definition>
//   package-tool unscramble <stored definition> <plain definition>
//   package-tool embed --setup Setup.exe --out Out.exe [--definition KVXset.dat]
//                      [--language file] [--uninstaller file] [--force]
//   package-tool check <package folder or Setup.exe>
//   package-tool bundle <package folder> [--out Name-Version-Setup.exe]
//                       [--stub KVXBootstrap.exe] [--level 0-9] [--force]
//   package-tool manifest --bundle Name-Version-Setup.exe --id Publisher.Package
//                         --url https://... --out <folder> --license <text>
//                         --description <text> [--publisher <text>] [--intune <folder>]
//
// "check" reads the definition as Setup.exe does and prints every problem
// with its line; it ends with 1 when one would stop Setup.exe.  "embed"
// runs the same check first (the payload is looked for beside Out.exe) and
// refuses such a definition unless --force is given.
//
// "embed" writes a copy of Setup.exe that carries the definition (stored
// form, RCDATA 17), the language file (RCDATA 20) and the uninstaller
// (RCDATA 5), so the package needs no loose KVXset.dat.
//
// "bundle" makes the whole package folder one program to download: the
// bootstrapper (KVXBootstrap.exe beside the tool unless --stub names one)
// with every file of the folder appended, compressed and checked.  Sign
// the result afterwards, never before (see the README).
//
// "manifest" describes a bundle for deployment systems, from its definition:
// the Windows Package Manager's manifest, and with --intune the Win32 app
// as Intune takes it.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bundle.h"
#include "check.h"
#include "definition/stored_definition.h"
#include "embed.h"
#include "file_bytes.h"
#include "manifest.h"

namespace {

using namespace package_tool;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Usage() {
    std::fwprintf(stderr,
                  L"usage:\n"
                  L"  package-tool scramble <plain definition> <stored definition>\n"
                  L"  package-tool unscramble <stored definition> <plain definition>\n"
                  L"  package-tool embed --setup Setup.exe --out Out.exe [--definition KVXset.dat]\n"
                  L"                     [--language file] [--uninstaller file] [--force]\n"
                  L"  package-tool check <package folder or Setup.exe>\n"
                  L"  package-tool bundle <package folder> [--out Name-Version-Setup.exe]\n"
                  L"                      [--stub KVXBootstrap.exe] [--level 0-9] [--force]\n"
                  L"  package-tool manifest --bundle Name-Version-Setup.exe --id Publisher.Package\n"
                  L"                        --url https://... --out <folder> --license <text>\n"
                  L"                        --description <text> [--publisher <text>] [--intune <folder>]\n");
    return kExitUsage;
}

int Fail(const std::wstring& message) {
    std::fwprintf(stderr, L"package-tool: %ls\n", message.c_str());
    return kExitFailure;
}

// The stored form of a definition, whether it was given plain or already
// stored: scrambling twice would leave Setup.exe with unreadable bytes.
std::string StoredForm(const std::string& bytes) {
    return definition::EncByteArrayBinary(definition::DecByteArrayBinary(bytes));
}

int Convert(const std::wstring& in, const std::wstring& out, bool scramble) {
    auto bytes = ReadWholeFile(in);
    if (!bytes) return Fail(L"cannot read " + in);
    const std::string result = scramble ? StoredForm(*bytes) : definition::DecByteArrayBinary(*bytes);
    if (!WriteWholeFile(out, result)) return Fail(L"cannot write " + out);
    return 0;
}

std::wstring FolderOfPath(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

int Embed(const std::map<std::wstring, std::wstring>& options) {
    const auto option = [&options](const wchar_t* name) {
        auto it = options.find(name);
        return it == options.end() ? std::wstring() : it->second;
    };
    const std::wstring setup = option(L"--setup");
    const std::wstring out = option(L"--out");
    if (setup.empty() || out.empty()) return Usage();

    struct Part {
        const wchar_t* option;
        int id;
    };
    std::vector<RcDataItem> items;
    for (Part part : {Part{L"--definition", 17}, Part{L"--language", 20}, Part{L"--uninstaller", 5}}) {
        const std::wstring path = option(part.option);
        if (path.empty()) continue;
        auto bytes = ReadWholeFile(path);
        if (!bytes) return Fail(L"cannot read " + path);
        if (bytes->empty()) return Fail(path + L" is empty");
        if (part.id == 17 && !options.count(L"--force") && !CheckDefinitionBytes(*bytes, FolderOfPath(out)))
            return Fail(path + L" has faults that stop Setup.exe (see above; --force embeds it all the same)");
        items.push_back({part.id, part.id == 17 ? StoredForm(*bytes) : std::move(*bytes)});
    }
    if (!SameFile(setup, out) && !::CopyFileW(setup.c_str(), out.c_str(), FALSE))
        return Fail(L"cannot copy " + setup + L" to " + out + L" (system error " +
                    std::to_wstring(::GetLastError()) + L")");
    if (items.empty()) return 0;
    std::wstring error;
    if (!EmbedRcData(out, items, error)) return Fail(out + L": " + error);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    if ((command == L"scramble" || command == L"unscramble") && argc == 4)
        return Convert(argv[2], argv[3], command == L"scramble");
    if (command == L"check" && argc == 3) return CheckPackage(argv[2]);
    if (command == L"embed") {
        std::map<std::wstring, std::wstring> options;
        for (int i = 2; i < argc; i += 2) {
            const std::wstring name = argv[i];
            if (name == L"--force") {
                options[name] = L"";
                --i;
                continue;
            }
            if (i + 1 >= argc ||
                (name != L"--setup" && name != L"--out" && name != L"--definition" &&
                 name != L"--language" && name != L"--uninstaller"))
                return Usage();
            options[name] = argv[i + 1];
        }
        return Embed(options);
    }
    if (command == L"bundle" && argc >= 3) {
        std::map<std::wstring, std::wstring> options{{L"folder", argv[2]}};
        for (int i = 3; i < argc; i += 2) {
            const std::wstring name = argv[i];
            if (name == L"--force") {
                options[name] = L"";
                --i;
                continue;
            }
            if (i + 1 >= argc || (name != L"--out" && name != L"--stub" && name != L"--level")) return Usage();
            options[name] = argv[i + 1];
        }
        return BundlePackage(options);
    }
    if (command == L"manifest") {
        std::map<std::wstring, std::wstring> options;
        for (int i = 2; i < argc; i += 2) {
            const std::wstring name = argv[i];
            if (i + 1 >= argc ||
                (name != L"--bundle" && name != L"--id" && name != L"--url" && name != L"--out" &&
                 name != L"--publisher" && name != L"--license" && name != L"--description" && name != L"--intune"))
                return Usage();
            options[name] = argv[i + 1];
        }
        return WriteManifests(options);
    }
    return Usage();
}
