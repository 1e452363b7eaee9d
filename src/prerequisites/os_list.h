// OS lists of the setup definition ("NOINSTALLOS:", "IFCONDITION:"): a
// comma-separated list of names such as "XP", "7SP1", "2012R2" or
// "10SP19045", plus "ALL64BIT" and "ALL32BIT".
#pragma once

#include <string>
#include <string_view>

#include "prerequisites/os_info.h"

namespace prerequisites {

// True when the running Windows matches at least one entry of the list, or
// the list holds "ALL64BIT" on 64-bit Windows or "ALL32BIT" on 32-bit Windows.
// A blank list, or a record without a major version, never matches.
bool MatchOsList(const OsInfo& os, std::wstring_view list);

// The "NOINSTALLOS:" list with the later service packs added that a package
// refusing a service pack means to refuse as well ("7SP1" also refuses
// "7SP2" and "7SP3").
std::wstring ExpandServicePackList(std::wstring_view list);

}  // namespace prerequisites
