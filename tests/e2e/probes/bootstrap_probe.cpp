// Stands in for Setup.exe inside a one-file package, so that the tests see
// exactly what the bootstrapper passes on and hands back:
//   /EXIT=n          ends with exit code n
//   /HANDOFF=target  writes target to the temporary folder's hand-off file,
//                    as Setup.exe does under "/BS"
//   /MARK=file       (as the handed-back program) creates file and ends
//   /WAIT=ms         waits that long before it ends (a Setup.exe still at work)
// It writes its whole command line to "probe-args.txt" in the temporary folder.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring SwitchValue(const std::wstring& line, const std::wstring& name) {
    const std::size_t at = line.find(name);
    if (at == std::wstring::npos) return L"";
    const std::size_t start = at + name.size();
    const std::size_t end = line.find(L" /", start);
    return line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::string Narrow(const std::wstring& text) {
    std::string out(text.size() * 3 + 1, '\0');
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(),
                                        static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

}  // namespace

int wmain() {
    const std::wstring line = ::GetCommandLineW();
    const std::wstring mark = SwitchValue(line, L"/MARK=");
    if (!mark.empty()) {
        WriteBytes(mark, "started");
        return 0;
    }
    wchar_t temp[MAX_PATH + 1];
    std::wstring folder(temp, ::GetTempPathW(MAX_PATH + 1, temp));
    WriteBytes(folder + L"probe-args.txt", Narrow(line));
    const std::wstring handOff = SwitchValue(line, L"/HANDOFF=");
    if (!handOff.empty()) WriteBytes(folder + L"KVXBSreturn.dat", Narrow(handOff) + "\r\n");
    ::Sleep(static_cast<DWORD>(_wtoi(SwitchValue(line, L"/WAIT=").c_str())));
    return _wtoi(SwitchValue(line, L"/EXIT=").c_str());
}
