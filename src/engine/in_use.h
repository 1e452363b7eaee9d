// Files that cannot be replaced because a running program holds them: the
// new file is staged in a numbered in-use folder and Windows is asked to
// move it into place at the next restart.  Libraries that must be
// registered are listed in "KVXregisf.dat" for a helper that runs at the
// next logon.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace engine {

inline constexpr wchar_t kInUseTree[] = L"KVX Setup Installer Platform\\InUseProcessing";
inline constexpr wchar_t kInUsePlatform[] = L"KVX Setup Installer Platform";
inline constexpr wchar_t kRegistrationList[] = L"KVXregisf.dat";

// Stages `source` for `target`; raises when no in-use folder can be made.
void InUseProcess(RunState& s, int counter, const std::wstring& source, const std::wstring& target,
                  bool versioned, bool is64, bool noRegister);

// One delayed move (or, with an empty target, a delayed delete) at the next
// restart.  redirectionOn: this 32-bit process sees SysWOW64 as the system
// folder, so a system-folder target really means SystemFolder32.
void ScheduleRebootReplace(RunState& s, bool redirectionOn, const std::wstring& staged,
                           const std::wstring& target);

// End of the installation: when nothing staged needs registering after the
// restart, the in-use folders are deleted at the restart too.
void ScheduleInUseCleanup(RunState& s);

}  // namespace engine
