// The shipped uninstaller: the account of its own token.
#include "process_account.h"

#include <windows.h>

#include "base/handles.h"
#include "user_hive.h"

namespace uninstaller {

std::wstring ProcessAccount() {
    base::KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
    return AccountOfToken(token.get());
}

}  // namespace uninstaller
