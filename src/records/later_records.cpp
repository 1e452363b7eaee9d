#include "records/later_records.h"

namespace records {

void ChooseUninstallDefinitionPath(session::Session&) {}

void AddPatchUninstallToTarget(session::Session&) {}

void WriteUninstallDefinitionFile(session::Session&) {}

void WriteAddRemoveProgramsEntry(session::Session&) {}

}  // namespace records
