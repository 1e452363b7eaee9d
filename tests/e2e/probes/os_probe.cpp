// Prints what the program's identification makes of the Windows it runs on,
// one "key=value" line each, to the file named as the first argument or to
// standard output.  The end-to-end tests run it under different Windows
// versions that Wine claims per program.
#include <windows.h>

#include <string>

#include "base/handles.h"
#include "prerequisites/os_identify.h"

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

std::wstring Report(const prerequisites::OsInfo& os) {
    std::wstring out;
    const auto line = [&](const wchar_t* key, const std::wstring& value) {
        out += key;
        out += L'=';
        out += value;
        out += L'\n';
    };
    line(L"major", std::to_wstring(os.OsMajor));
    line(L"minor", std::to_wstring(os.OsMinor));
    line(L"build", std::to_wstring(os.OsBuild));
    line(L"platform", std::to_wstring(os.OsPlatform));
    line(L"nt", std::to_wstring(os.OsIsNt));
    line(L"sptext", os.ServicePackText);
    line(L"spmajor", std::to_wstring(os.ServicePackMajor));
    line(L"spminor", std::to_wstring(os.ServicePackMinor));
    line(L"suitemask", std::to_wstring(os.OsSuiteMask));
    line(L"producttype", std::to_wstring(os.OsProductType));
    line(L"is64", std::to_wstring(os.OsIs64Bit));
    line(L"name", os.OsName);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::string text = Utf8(Report(prerequisites::IdentifyOperatingSystem()));
    base::FileHandle file;
    HANDLE target = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (argc > 1) {
        file.reset(::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return 2;
        target = file.get();
    }
    DWORD written = 0;
    if (!::WriteFile(target, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
        return 3;
    return 0;
}
