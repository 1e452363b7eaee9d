#include "engine/access_folder.h"

#include <windows.h>

#include <algorithm>

#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "engine/program_paths.h"
#include "engine/registry.h"

namespace engine {

namespace {

// Every Access the class registration can name; there never was a 13.
constexpr int kAccessVersions[] = {8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20};

// The InstallRoot "Path" of that Access version in the view in effect, as a
// folder; empty when it does not read, is empty or is not a folder path
// (one that ends with a backslash).
std::wstring InstallRootFolder(RunState& s, int version) {
    const engine::RegistryValue path =
        engine::ReadValue(s, HKEY_LOCAL_MACHINE,
                           L"SOFTWARE\\Microsoft\\Office\\" + std::to_wstring(version) + L".0\\Access\\InstallRoot",
                           L"Path");
    if (!path.read() || path.isDword || path.text.empty() || path.text.back() != L'\\') return {};
    return path.text.substr(0, path.text.size() - 1);
}

// Only Office packages ask for Access: their checkers carry special flag 2
// (an Office or Access run-time) or 3 (the same, with trusted locations).
bool AccessNeeded(const RunState& s) {
    return std::any_of(s.CustomPrerequisites.begin(), s.CustomPrerequisites.end(),
                       [](const definition::CustomPrerequisite& block) {
                           return block.SpecialFlag == 2 || block.SpecialFlag == 3;
                       });
}

}  // namespace

int AccessVersionFromCurVer(const std::wstring& curVer) {
    const std::wstring upper = base::UpperCase(base::Trim(curVer));
    for (int version : kAccessVersions)
        if (upper == L"ACCESS.APPLICATION." + std::to_wstring(version)) return version;
    return 0;
}

std::wstring ProgramBitness(const std::wstring& path) {
    base::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return {};
    const auto readAt = [&file](LONG offset, void* into, DWORD size) {
        DWORD got = 0;
        return ::SetFilePointer(file.get(), offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
               ::ReadFile(file.get(), into, size, &got, nullptr) && got == size;
    };
    IMAGE_DOS_HEADER dos{};
    if (!readAt(0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0) return {};
    DWORD signature = 0;
    WORD machine = 0;
    if (!readAt(dos.e_lfanew, &signature, sizeof signature) || signature != IMAGE_NT_SIGNATURE ||
        !readAt(dos.e_lfanew + static_cast<LONG>(sizeof signature), &machine, sizeof machine))
        return {};
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386: return L"32";
    case IMAGE_FILE_MACHINE_AMD64:
    case IMAGE_FILE_MACHINE_IA64: return L"64";
    default: return {};
    }
}

void DetectAccessFolder(RunState& s) {
    const bool was64 = s.RegistryAccess.width == 64;
    engine::SelectRegistryAccess(s, false);
    s.AccessFolder.clear();
    std::wstring folder;
    const engine::RegistryValue curVer = engine::ReadValue(s, HKEY_CLASSES_ROOT, L"Access.Application\\CurVer", L"");
    const int version = curVer.read() && !curVer.isDword ? AccessVersionFromCurVer(curVer.text) : 0;
    if (version != 0) {
        folder = InstallRootFolder(s, version);
        // A 64-bit Office registers its folder only in the 64-bit view.
        if (folder.empty() && s.os.OsIs64Bit) {
            engine::SelectRegistryAccess(s, true);
            folder = InstallRootFolder(s, version);
        }
    }
    engine::SelectRegistryAccess(s, was64);
    if (folder.empty()) {
        s.AccessFolder = s.CheckerAccessFolder;
        s.AccessBits = s.CheckerAccessBits;
        return;
    }
    // A folder the registry still names after Access was removed is no
    // place to install into.
    const std::wstring program = base::JoinPath(folder, L"MSACCESS.EXE");
    if (!base::FileExistsPlain(program)) {
        s.AccessBits.clear();
        return;
    }
    s.AccessFolder = folder;
    s.AccessBits = ProgramBitness(program);
}

void InsertAccessFolder(RunState& s) {
    if (!AccessNeeded(s)) return;
    if (s.AccessFolder.empty() && !s.CheckerAccessFolder.empty()) {
        s.AccessFolder = s.CheckerAccessFolder;
        s.AccessBits = s.CheckerAccessBits;
    }
    if (s.AccessFolder.empty()) {
        s.log.Write(L"");
        s.log.WriteEvent(L" - The Access folder was not obtained in std way, trying again");
        DetectAccessFolder(s);
    }
    s.log.Write(L"");
    s.log.WriteEvent(L" - Access folder to use for install: " + s.AccessFolder);
    s.log.WriteEvent(L" - Access bits to use for install: " + s.AccessBits);
    if (s.AccessFolder.empty() && s.AccessBits.empty()) {
        // Nothing to put in: the placeholders stay, and the files flagged
        // for one Access width are left out by the file phase.
        s.log.WriteEvent(L" - No Access folder was found, so the Access paths in the KVXset.dat file are "
                                  L"left as they are");
        s.log.Write(L"");
        return;
    }
    s.log.WriteEvent(L" - BEGIN inserting the Access path into the KVXset.dat file");
    engine::ResolveProgramPaths(s, engine::kAccessPaths);
    s.log.WriteEvent(L" - END inserting the Access path into the KVXset.dat file");
    s.log.Write(L"");
}

}  // namespace engine
