/*
 * Ending lets the implementation finish its output before SetupExit is thrown. Stop reports the
 * message first and then ends the run the same way.
 */
#include "base/notices.h"

namespace base {

void Notices::End(int exitCode) {
    Ending(exitCode);
    throw SetupExit{exitCode};
}

void Stop(Notices& notices, const std::wstring& message, const std::wstring& silentShort, int exitCode) {
    notices.Report(message, silentShort, message, L"");
    notices.End(exitCode);
}

}  // namespace base
