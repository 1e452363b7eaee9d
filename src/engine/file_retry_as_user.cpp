/*
 * Turns a failed step into one retry as the logged-on user. StartRetryAsLoggedOnUser begins
 * impersonating and sets st.retryImpersonating. Whichever end function runs first clears the flag
 * and ends impersonation; the two differ only in their log line, and without the flag both do
 * nothing.
 */
#include "engine/file_retry_as_user.h"

#include <string>

#include "engine/file_phase_state.h"
#include "engine/impersonation.h"

namespace engine::files {

bool StartRetryAsLoggedOnUser(PhaseState& st, const base::RuntimeError& error) {
    RunState& s = st.s;
    if (!s.ImpersonateUser || s.Impersonating || st.retryImpersonating) return false;
    s.log.WriteEvent(L" - An error occurred (Error #" + std::to_wstring(error.number()) +
                                  L"), but since this is an Impersonation install (non-Admin running as Admin), "
                                  L"we'll try to repeat what caused the error - but this time execute it as the "
                                  L"non-admin");
    s.log.WriteEvent(L" - Starting Impersonation");
    engine::StartImpersonation(s);
    // The flag follows whether impersonation really began; when it did not, the caller treats the
    // error as final.
    st.retryImpersonating = s.Impersonating;
    return st.retryImpersonating;
}

void EndRetryAfterError(PhaseState& st) {
    if (!st.retryImpersonating) return;
    st.retryImpersonating = false;
    st.s.log.WriteEvent(L" - Ending Impersonation (an error still occurred)");
    engine::EndImpersonation(st.s);
}

void EndRetryAtItemEnd(PhaseState& st) {
    if (!st.retryImpersonating) return;
    st.retryImpersonating = false;
    st.s.log.WriteEvent(L" - Ending Impersonation");
    engine::EndImpersonation(st.s);
}

}  // namespace engine::files
