// The installed-patches record "kvxpatch.dat" in the program folder: one
// line per applied patch, its name, "/*\" and its version text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace engine {

inline constexpr wchar_t kPatchRecordName[] = L"kvxpatch.dat";

// The record's lines in the program folder; none when it has no record.
// Raises base::RuntimeError when it cannot be read.
std::vector<std::wstring> ReadPatchRecord(session::Session& s, const std::wstring& folder);

// A name is recorded when a line's text before the first "/*\", trimmed,
// equals it (trimmed, ignoring case).
bool PatchNameRecorded(const std::vector<std::wstring>& lines, std::wstring_view name);

// A patch that will make the program's first "kvxpatch.dat" lists it among
// its own files (before its records are written), so that removing the
// patch, or taking it back, does not leave it claiming to be installed.
void ListNewPatchRecord(session::Session& s);

// The driver's step: a patch records itself; every name of
// SETINSTALLEDPATCH: not yet recorded is added.
void WritePatchRecords(session::Session& s);

}  // namespace engine
