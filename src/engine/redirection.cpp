/*
 * Switches this process's file-system redirection through s.redirection, and only when
 * RedirectionApplies holds. Each switch logs the attempt, then either success or an error line,
 * and a failed switch never stops the run.
 */
#include "engine/redirection.h"


namespace engine {

// Both must hold; a 32-bit install on 64-bit Windows leaves redirection untouched.
bool RedirectionApplies(const RunState& s) { return s.InstallAs64Bit && s.os.OsIs64Bit; }

void TurnRedirectionOff(RunState& s, bool again) {
    if (!RedirectionApplies(s)) return;
    s.log.WriteEvent(again ? L" - DISABLE 64-BIT File Redirection (again)"
                                    : L" - DISABLE 64-BIT File Redirection");
    if (s.redirection.SetOff(true)) {
        s.log.WriteEvent(L" - 64-BIT File Redirection disabled");
    } else {
        s.log.WriteEvent(L" - ERROR: Redirection NOT disabled - this is going to be a serious problem...");
    }
}

void TurnRedirectionOn(RunState& s) {
    if (!RedirectionApplies(s)) return;
    s.log.WriteEvent(L" - RE-ENABLE 64-BIT File Redirection");
    if (s.redirection.SetOff(false)) {
        s.log.WriteEvent(L" - 64-BIT File Redirection re-enabled");
    } else {
        s.log.WriteEvent(L" - ERROR: Redirection NOT re-enabled - this could cause problems...");
    }
}

}  // namespace engine
