/*
 * Reads the definition a one-file package carries. It opens the bundle's archive, unpacks the
 * Setup.exe inside into a private temporary folder, and takes the definition from that program's
 * resources, or else from a KVXset.dat unpacked beside it. ScratchFolder owns the temporary folder
 * and removes its tree when destroyed, so every return path cleans up. Archive states other than
 * Good become an error message through StateText.
 */
#include "bundle_definition.h"

#include <windows.h>

#include "archive.h"
#include "base/file_system.h"
#include "bundle_format.h"
#include "check.h"
#include "file_bytes.h"

namespace package_tool {

namespace {

constexpr wchar_t kDefinitionFile[] = L"KVXset.dat";

// A folder of its own in the temporary folder, gone with this object.
class ScratchFolder {
public:
    // Tries up to 100 names built from the process id and the tick count plus n. If none can be
    // created, path_ stays empty, which callers must check.
    ScratchFolder() {
        const std::wstring temp = base::TempFolder();
        for (unsigned n = 0; n < 100 && path_.empty(); ++n) {
            const std::wstring candidate = temp + L"\\kvx-manifest-" + std::to_wstring(::GetCurrentProcessId()) +
                                           L"-" + std::to_wstring(::GetTickCount() + n);
            if (::CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
        }
    }
    ~ScratchFolder() {
        if (!path_.empty()) base::RemoveFolderTree(path_);
    }
    // Copying is deleted so that exactly one object removes the tree.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// Good yields an empty text; DefinitionInBundle only calls this for the other states.
std::wstring StateText(bundle::ArchiveState state, const bundle::Archive& archive) {
    switch (state) {
    case bundle::ArchiveState::Missing:
        return L"is no one-file package (made by \"package-tool bundle\")";
    case bundle::ArchiveState::Truncated:
        return L"is incomplete: " + std::to_wstring(archive.missingBytes()) + L" bytes are missing from its end";
    case bundle::ArchiveState::Damaged:
        return archive.indexFault().empty() ? L"is damaged" : L"is damaged: " + archive.indexFault();
    case bundle::ArchiveState::Unreadable:
        return L"cannot be read";
    case bundle::ArchiveState::Good:
        break;
    }
    return {};
}

}  // namespace

std::optional<std::string> DefinitionInBundle(const std::wstring& bundlePath, std::wstring& error) {
    bundle::Archive archive;
    const bundle::ArchiveState state = archive.Open(bundlePath, nullptr);
    if (state != bundle::ArchiveState::Good) {
        error = bundlePath + L" " + StateText(state, archive);
        return std::nullopt;
    }
    // The scratch folder is created only after the archive has opened as Good.
    const ScratchFolder scratch;
    if (scratch.path().empty()) {
        error = L"no folder can be made in " + base::TempFolder();
        return std::nullopt;
    }
    DWORD code = 0;
    const std::wstring setup = scratch.path() + L"\\" + bundle::kSetupProgram;
    if (!archive.UnpackFile(bundle::kSetupProgram, setup, code)) {
        error = L"cannot unpack " + std::wstring(bundle::kSetupProgram) + L" from " + bundlePath + L" (system error " +
                std::to_wstring(code) + L")";
        return std::nullopt;
    }
    // A definition in Setup.exe's resources takes precedence over a loose KVXset.dat.
    if (auto carried = EmbeddedDefinition(setup)) return carried;
    const std::wstring loose = scratch.path() + L"\\" + kDefinitionFile;
    // The loose file is used only if it both unpacks and reads back; otherwise the single combined
    // error below is reported.
    if (archive.UnpackFile(kDefinitionFile, loose, code))
        if (auto bytes = ReadWholeFile(loose)) return bytes;
    error = L"no definition in " + bundlePath + L" (its Setup.exe carries none and no " + kDefinitionFile +
            L" lies beside it)";
    return std::nullopt;
}

}  // namespace package_tool
