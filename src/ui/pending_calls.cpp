/*
 * Bodies for the pending log and rollback calls: each takes its arguments and returns without
 * doing anything.
 */
#include "ui/pending_calls.h"

namespace ui::pending {

void WriteInstallLogLine(session::Session&, const std::wstring&) {}
void CloseInstallLog(session::Session&) {}
void FinishInstallLog(session::Session&) {}
void DiscardInstallLog(session::Session&) {}
void WriteCriticalError(session::Session&, int, const std::wstring&) {}
void RollBackInstallation(session::Session&) {}

}  // namespace ui::pending
