// A test build of the uninstaller, never shipped: it answers as an
// administrator's account that is not the logged-on user's, as when a
// standard user started it with an administrator's credentials.  The
// machine under test has one user, so everything it then does to reach the
// logged-on user's registry (the token of one of that user's programs, the
// user's hive opened as that user) is the program's own code on the real
// user.
#include "process_account.h"

namespace uninstaller {

std::wstring ProcessAccount() { return L"KVXTEST\\Administrator"; }

}  // namespace uninstaller
