// What the uninstaller says when nothing vouches for the record it was
// given: why, and, for a person who may still want it obeyed, what it would
// remove.
#pragma once

#include <string>

#include "journal/installed_record.h"
#include "records/record_origin.h"

namespace uninstaller {

// Why the record is not obeyed as it stands, naming it.
std::wstring RefusalReason(const records::RecordOrigin& origin, const std::wstring& recordPath);

// The record's files, registry lines and programs, one a line, the first
// few of them and how many more.
std::wstring WhatItWouldChange(const journal::InstalledRecord& record);

}  // namespace uninstaller
