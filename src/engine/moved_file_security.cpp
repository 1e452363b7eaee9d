#include "engine/moved_file_security.h"

#include <windows.h>

#include <aclapi.h>

#include <vector>

#include "base/handles.h"

namespace engine {

bool TakeFolderSecurity(const std::wstring& path) {
    // The owner Windows gives this process's new files (the Administrators
    // group for an elevated administrator).
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    const base::KernelHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenOwner, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<unsigned char> ownerBuffer(size);
    if (!::GetTokenInformation(token.get(), TokenOwner, ownerBuffer.data(), size, &size)) return false;
    PSID owner = reinterpret_cast<TOKEN_OWNER*>(ownerBuffer.data())->Owner;

    // An empty list of its own, open to inheritance: the file's access is
    // then exactly what the folder passes down.  (A missing list would
    // instead mean access for everyone.)
    ACL empty;
    if (!::InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return false;
    std::wstring name = path;
    return ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                   OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                       UNPROTECTED_DACL_SECURITY_INFORMATION,
                                   owner, nullptr, &empty, nullptr) == ERROR_SUCCESS;
}

}  // namespace engine
