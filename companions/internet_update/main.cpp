// KVXInternetUpdater.exe: installs the components a package needs from the
// requirement-links list the setup names (see instructions.h), one after
// the other, and tells by its exit code how that went.  The setup only
// relies on the components being there when the helper returns, which it
// checks itself.
//
// Exit codes: 0 every component installed; 1 no instructions; 2 the list
// cannot be read; 3 a component is not on the list; 4 an installer cannot be
// downloaded; 5 an installer cannot be started; 6 an installer reported a
// failure; 7 a download cannot be trusted (the list not over https, or an
// installer neither over https nor matching its line's digest).
#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "base/command_line_text.h"
#include "base/dynamic_api.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/sha256.h"
#include "base/text.h"
#include "fileio/text_files.h"
#include "instructions.h"

namespace {

using internet_update::ListEntry;

constexpr int kUntrusted = 7;

std::wstring CurrentFolder() {
    wchar_t buffer[MAX_PATH + 1] = L"";
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH + 1, buffer);
    return base::WithoutTrailingBackslash(std::wstring_view(buffer, n > MAX_PATH ? 0 : n));
}

std::optional<std::wstring> ReadText(const std::wstring& path) {
    try {
        fileio::TextFiles files;
        return files.GetContents(path, -1).text;
    } catch (const base::RuntimeError&) {
        return std::nullopt;
    }
}

// An internet address is downloaded into the temporary folder (urlmon is
// looked up, not linked); anything else is a path used where it lies.
std::optional<std::wstring> Fetch(const std::wstring& address, const std::wstring& fileName) {
    if (!internet_update::IsInternetAddress(address)) return address;
    using DownloadFn = HRESULT(WINAPI*)(void*, const wchar_t*, const wchar_t*, DWORD, void*);
    auto download = base::ResolveSystem<DownloadFn>(L"urlmon.dll", "URLDownloadToFileW");
    const std::wstring target = base::JoinPath(base::TempFolder(), fileName);
    if (download == nullptr || FAILED(download(nullptr, address.c_str(), target.c_str(), 0, nullptr)))
        return std::nullopt;
    return target;
}

std::wstring FileNameOf(const std::wstring& address, const std::wstring& fallback) {
    const std::size_t cut = address.find_last_of(L"/\\");
    std::wstring name = cut == std::wstring::npos ? address : address.substr(cut + 1);
    name = name.substr(0, name.find_first_of(L"?#"));
    return name.empty() ? fallback : name;
}

int RunInstaller(const std::wstring& program, const std::wstring& arguments) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = program.c_str();
    info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info) || info.hProcess == nullptr) return 5;
    base::KernelHandle process(info.hProcess);
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.get(), &code);
    return code == 0 || code == 3010 ? 0 : 6;
}

// A program fetched from the internet is run only when it is the one its
// list names.
bool Trusted(const ListEntry& entry, const std::wstring& installer) {
    if (!entry.sha256.empty()) {
        const auto digest = base::FileSha256Hex(installer);
        return digest && *digest == entry.sha256;
    }
    return internet_update::IsAuthenticatedAddress(entry.address);
}

int Install(const internet_update::Instructions& instructions) {
    if (instructions.listAddress.empty() || instructions.downloads.empty()) return 1;
    // The list says which programs to trust: it must come from its author.
    if (!internet_update::IsAuthenticatedAddress(instructions.listAddress)) return kUntrusted;
    const auto listPath = Fetch(instructions.listAddress, L"kvxiu-requirements.txt");
    const auto listText = listPath ? ReadText(*listPath) : std::nullopt;
    if (!listText) return 2;
    const std::vector<ListEntry> list = internet_update::ParseRequirementList(*listText);
    for (const std::wstring& name : instructions.downloads) {
        const auto entry = internet_update::FindEntry(list, name);
        if (!entry) return 3;
        const auto installer = Fetch(entry->address, FileNameOf(entry->address, name + L".exe"));
        if (!installer) return 4;
        if (!Trusted(*entry, *installer)) {
            if (internet_update::IsInternetAddress(entry->address)) ::DeleteFileW(installer->c_str());
            return kUntrusted;
        }
        if (const int result = RunInstaller(*installer, entry->arguments); result != 0) return result;
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    base::HardenDllSearch();
    // The instructions keep their blanks: everything after the program's
    // own name is taken as written.
    internet_update::Instructions instructions =
        internet_update::ParseInstructions(base::ArgumentsAfterProgramName(::GetCommandLineW()));
    if (instructions.fromFile) {
        // Started elevated, in the setup's temporary folder.
        auto text = ReadText(base::JoinPath(CurrentFolder(), L"kvxiuinterproc.dat"));
        if (!text) text = ReadText(base::JoinPath(base::TempFolder(), L"kvxiuinterproc.dat"));
        if (!text) return 1;
        instructions = internet_update::ParseInstructions(base::Trim(*text));
    }
    return Install(instructions);
}
