/*
 * Ends a run from the requirement handling: the log is flushed, then a base::SetupExit exception
 * carries the exit code out. StopRun reports the message first.
 */
#include "prerequisites/requirement_context.h"

#include "base/errors.h"

namespace prerequisites {

void EndRun(RequirementContext& c, int exitCode) {
    c.log.FlushQuietly();
    throw base::SetupExit{exitCode};
}

void StopRun(RequirementContext& c, const std::wstring& message, const std::wstring& silentShort, int exitCode) {
    c.host.Report(message, silentShort, message);
    EndRun(c, exitCode);
}

}  // namespace prerequisites
