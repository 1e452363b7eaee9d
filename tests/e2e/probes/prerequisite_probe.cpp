// The package author's programs around a custom prerequisite, played by one
// probe: its first argument says which.
//   check-pass                 a checker that finds the component
//   check-fail <reason> [code] a checker that does not (writes kvxsetup-ret1.dat);
//                              an Access checker ends with the code that says
//                              which width is missing
//   check-report <folder> <bits> an Office checker that finds Access there
//                              (writes kvxsetup-ret2.dat)
//   install <file>             an installer that puts the component (the file) in place
//   install-nothing            an installer that ends without installing
//   <anything else>            a web browser: writes its command line beside itself
#include <windows.h>

#include <string>

namespace {

bool WriteText(const std::wstring& path, const std::wstring& text) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const unsigned char mark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    ::WriteFile(file, mark, 2, &written, nullptr);
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
    return true;
}

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1] = L"";
    ::GetTempPathW(MAX_PATH + 1, buffer);
    return buffer;
}

std::wstring OwnFolder() {
    wchar_t buffer[MAX_PATH + 1] = L"";
    ::GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
    std::wstring path = buffer;
    return path.substr(0, path.rfind(L'\\') + 1);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring role = argc > 1 ? argv[1] : L"";
    if (role == L"check-pass") return 0;
    if (role == L"check-fail") {
        if (!WriteText(TempFolder() + L"kvxsetup-ret1.dat", (argc > 2 ? argv[2] : L"") + std::wstring(L"\r\n"))) return 3;
        return argc > 3 && argv[3][0] != L'/' ? _wtoi(argv[3]) : 0;
    }
    if (role == L"check-report")
        return argc > 3 && WriteText(TempFolder() + L"kvxsetup-ret2.dat", std::wstring(argv[2]) + L"\r\n" + argv[3] + L"\r\n") ? 0 : 3;
    if (role == L"install") return argc > 2 && WriteText(argv[2], L"installed") ? 0 : 3;
    if (role == L"install-nothing") return 0;
    return WriteText(OwnFolder() + L"browser-seen.txt", ::GetCommandLineW()) ? 0 : 3;
}
