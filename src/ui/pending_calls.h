// Calls into the installation log and into the rollback from the backups.
// Both come with their own work; until then these do nothing, and this is
// the one place where the forms reach them.
#pragma once

#include <string>

#include "session/session.h"

namespace ui::pending {

void WriteInstallLogLine(session::Session& s, const std::wstring& text);
void CloseInstallLog(session::Session& s);
void FinishInstallLog(session::Session& s);
void DiscardInstallLog(session::Session& s);
void WriteCriticalError(session::Session& s, int number, const std::wstring& description);
void RollBackInstallation(session::Session& s);

}  // namespace ui::pending
