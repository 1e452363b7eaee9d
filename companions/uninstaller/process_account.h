// The account this uninstaller runs under.  The shipped program links the
// definition that asks Windows (process_account.cpp); a test build links
// one that answers as an administrator's account other than the logged-on
// user's would.
#pragma once

#include <string>

namespace uninstaller {

// "DOMAIN\user"; empty when it cannot be read.
std::wstring ProcessAccount();

}  // namespace uninstaller
