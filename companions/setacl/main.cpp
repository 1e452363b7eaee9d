// KVX-SetACL: changes, lists, backs up and restores the security of files,
// folders and registry keys for the setup and the uninstaller (see
// command.h for its command lines).  It shows no window; what it did goes to
// the output file named by "-log", and its exit code says how it ended
// (exit_codes.h).
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "actions.h"
#include "base/dynamic_api.h"
#include "base/text.h"
#include "command.h"
#include "exit_codes.h"
#include "output_log.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; argv != nullptr && i < count; ++i) arguments.emplace_back(argv[i]);
    if (argv != nullptr) ::LocalFree(argv);

    // The output file is opened first so that a refused command line says
    // why in it too.
    std::wstring logPath;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (base::EqualsNoCase(arguments[i], L"-log")) logPath = arguments[i + 1];
    setacl::OutputLog log(logPath);

    std::wstring problem;
    const auto command = setacl::ParseCommand(arguments, problem);
    if (!command) {
        log.Line(L"ERROR: parameters incorrect: " + problem);
        return setacl::kParametersIncorrect;
    }
    const int code = setacl::RunCommand(*command, log);
    if (code == setacl::kRegistryPathIncorrect) log.Line(L"ERROR: registry path is incorrect: " + command->object);
    if (code == setacl::kRegistryKeyNotOpened) log.Line(L"ERROR: registry key could not be opened: " + command->object);
    if (code == setacl::kRegistryEnumerationFailed)
        log.Line(L"ERROR: enumeration of registry keys failed below " + command->object);
    log.Line(L"Exit code " + std::to_wstring(code));
    return code;
}
