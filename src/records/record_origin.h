// Who stands behind an uninstall definition file.  The uninstaller deletes
// whatever the record names, with whatever rights it was started with, so a
// record is obeyed only when something a standard user cannot forge vouches
// for it: an Add/Remove Programs entry that runs it and holds its digest, or
// a place where only administrators can write.
#pragma once

#include <windows.h>

#include <string>

#include "records/record_digest.h"

namespace records {

// Whether the security descriptor (owner and DACL) lets only
// administrators, the system and the installer service change the object:
// write or append to it (a file) or delete and replace what it holds (a
// folder), take it over or rewrite its rights.  A null DACL, an owner
// outside those or any effective grant of such a right to anyone else
// answers no.
bool OnlyAdministratorsCanChange(PSECURITY_DESCRIPTOR descriptor, bool isFolder);

// The same for the file and every folder above it, read from the system;
// no when any of them cannot be read.
bool LiesWhereOnlyAdministratorsWrite(const std::wstring& path);

// How far a record's word reaches.  A machine-wide installation's record
// may name anything; a per-user installation could only have changed what
// its user can change, so its record is not obeyed beyond that.
enum class RecordScope { Machine, PerUser };

struct RecordOrigin {
    RecordCheck entryCheck = RecordCheck::NoEntry;
    bool entryIsUsers = false;          // the entry lies under HKEY_CURRENT_USER
    bool administratorsOnly = false;    // the record lies where only administrators write
    // An entry whose digest matches, or no entry and an administrators'
    // folder.  An entry that disagrees with the record is never outweighed.
    bool vouched() const {
        return entryCheck == RecordCheck::Matches || (entryCheck == RecordCheck::NoEntry && administratorsOnly);
    }
    RecordScope scope() const {
        return administratorsOnly || (entryCheck == RecordCheck::Matches && !entryIsUsers) ? RecordScope::Machine
                                                                                            : RecordScope::PerUser;
    }
};

RecordOrigin FindRecordOrigin(const std::wstring& recordPath);

}  // namespace records
