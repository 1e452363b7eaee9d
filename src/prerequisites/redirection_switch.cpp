/*
 * Changes redirection only on 64-bit Windows, and only when it is not already as requested.
 */
#include "prerequisites/redirection_switch.h"

namespace prerequisites {

bool SetRedirectionOff(session::Session& s, bool off) {
    if (!s.os.OsIs64Bit || s.redirection.off() == off) return true;
    return s.redirection.SetOff(off);
}

}  // namespace prerequisites
