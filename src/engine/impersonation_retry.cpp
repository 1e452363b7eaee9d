/*
 * Neither hook acts: the start never asks for a retry, and the end does nothing.
 */
#include "engine/impersonation_retry.h"

namespace engine {

bool StartImpersonationRetry(session::Session&, const base::RuntimeError&) { return false; }

void EndImpersonationRetry(session::Session&, bool) {}

}  // namespace engine
