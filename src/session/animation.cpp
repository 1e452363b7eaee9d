/*
 * Runs a helper program, taken from beside the setup or extracted from resource 15 into the temp
 * folder. It then checks for the two files the helper is expected to leave; if either is missing,
 * animation stays off for the run.
 */
#include "session/animation.h"

#include "base/file_system.h"
#include "base/resources.h"
#include "base/text.h"
#include "engine/run_program.h"

namespace session {

void PrepareAnimation(Session& s) {
    if (s.NoAnimation != 0) {
        s.AnimationUnavailable = true;
        return;
    }
    const std::wstring beside = base::JoinPath(s.SourceFolder, L"KVXAnimSupport.exe");
    if (base::FileExistsPlain(beside)) {
        engine::RunAndWait(s, beside, L"");
    } else {
        const std::wstring copy = base::JoinPath(s.TempFolder, L"KVXAnimSupport.exe");
        ::DeleteFileW(copy.c_str());
        if (base::ExtractRcData(s.Instance, 15, copy)) engine::RunAndWait(s, copy, L"");
    }
    // The check runs whether or not the helper started, so files left from earlier also count.
    if (!base::FileExistsPlain(base::JoinPath(s.SystemFolder, L"Gif89.dll")) ||
        !base::FileExistsPlain(base::JoinPath(s.TempFolder, L"KVXTEMP.GIF"))) {
        s.AnimationUnavailable = true;
        s.NoAnimation = 1;
    }
}

}  // namespace session
