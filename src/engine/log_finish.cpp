// The end of a log: kept as a copy in the installation folder, deleted, or
// left for Notepad at exit.
#include "base/message_pump.h"
#include "base/file_system.h"
#include "base/handles.h"
#include "base/text.h"
#include "definition/command_line.h"
#include "engine/driver_phases.h"
#include "fileio/log_locations.h"
#include "engine/log.h"
#include "engine/log_registry.h"

namespace engine {

namespace {

using base::PumpPendingMessages;

// The log is still open for writing in its slot; a plain CopyFile may be
// refused the sharing it needs, so the bytes are copied through a handle
// that shares everything.  A partly written copy is removed.
bool CopyOpenFile(const std::wstring& source, const std::wstring& target) {
    base::FileHandle in(::CreateFileW(source.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in) return false;
    base::FileHandle out(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return false;
    static constexpr DWORD kChunk = 64 * 1024;
    std::string buffer(kChunk, '\0');
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(in.get(), buffer.data(), kChunk, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        DWORD written = 0;
        if (!::WriteFile(out.get(), buffer.data(), got, &written, nullptr) || written != got) {
            ok = false;
            break;
        }
    }
    out.reset();
    if (!ok) ::DeleteFileW(target.c_str());
    return ok;
}

// A file still open in its slot cannot be deleted (the slot does not share
// deletion), so the slot is written out and closed first; later log lines
// then go nowhere, which is what a deleted log means.
void CloseAndDelete(RunState& s) {
    if (s.log.IsOpen()) {
        try {
            s.files.Close(s.log.Slot());
        } catch (const base::RuntimeError&) {
            // The file is being deleted; its last lines do not matter.
        }
        s.log.UseSlot(0);
    }
    base::DeleteFileQuietly(s.LogPath);
}

}  // namespace

void FinishLog(RunState& s) {
    if (s.LogPath.empty()) return;
    s.log.FlushQuietly();
    ::SetFileAttributesW(s.LogPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (s.KeepLogFile || s.choices.keepLog) {
        const std::wstring target =
            base::JoinPath(s.InstallFolder, fileio::KeptLogName(engine::phases::IsPatch(s)));
        base::DeleteFileQuietly(target);
        PumpPendingMessages();
        // A failed copy leaves the log where it was, without a message.
        if (!CopyOpenFile(s.LogPath, target)) return;
        // Run from a package unpacked into the temporary folder (a one-file
        // package), the log was written there only for want of a better
        // place: with its copy kept, the original is litter nobody looks for.
        if (s.RunFromTemp) CloseAndDelete(s);
        s.LogPath = target;
        SetLastInstallLogPath(s, s.LogPath);
        return;
    }
    if (definition::HasSwitch(s.CommandLine, L"/SHOWLOG")) return;  // kept for Notepad at exit
    CloseAndDelete(s);
    SetLastInstallLogPath(s, L"");
}

void DiscardLog(RunState& s) {
    if (s.LogPath.empty()) return;
    s.log.FlushQuietly();
    CloseAndDelete(s);
    SetLastInstallLogPath(s, L"");
}

}  // namespace engine
