#include "prerequisites/requirement_rights.h"

#include "base/dynamic_api.h"
#include "base/exit_codes.h"
#include "base/handles.h"
#include "fileio/file_checks.h"
#include "prerequisites/requirement_state.h"
#include "session/abort.h"

namespace prerequisites {

namespace {

int ElevatedState(const session::Session& s) {
    using IsUserAnAdminFn = BOOL(WINAPI*)();
    auto isUserAnAdmin = base::ResolveSystem<IsUserAnAdminFn>(L"shell32.dll", "IsUserAnAdmin");
    if (isUserAnAdmin != nullptr) return isUserAnAdmin() ? 1 : 0;
    // Unknown counts as elevated where the user can write to Program Files.
    return fileio::WriteTest(s.ProgramFilesFolder, fileio::WriteTestMode::File, false) ? 1 : 2;
}

int UacState() {
    base::RegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", 0,
                        KEY_READ, key.put()) != ERROR_SUCCESS)
        return 2;
    DWORD value = 0, size = sizeof value, type = 0;
    if (::RegQueryValueExW(key.get(), L"EnableLUA", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return 2;
    return value != 0 ? 1 : 0;
}

}  // namespace

int ElevationCode(const session::Session& s) {
    if (s.os.OsMajor < 6) return -1;
    const int elevated = ElevatedState(s);
    const int uac = UacState();
    if (elevated == 2 && uac == 2) return -1;
    return elevated + 3 * uac;
}

bool InstallNeedsElevation(const session::Session& s) {
    if (!s.IsAdmin) return true;
    const int code = ElevationCode(s);
    return code == 0 || code == 3 || code == 6;
}

void CheckAdminForRequirement(session::Session& s) {
    if (s.os.OsMajor < 6 || s.IsAdmin || ElevationCode(s) != 0) return;
    if (s.RequirementAction == kActionStop || s.RequirementAction == kActionWebPage) return;
    if (!s.RequirementWebPage.empty() || !s.RequirementWebPage64.empty()) {
        s.RequirementAction = kActionWebPage;
        return;
    }
    session::Abort(s, s.LangText(definition::LangString::AdministratorRequired),
                   L"Administrator account required to install this.", base::kExitAdminRequired);
}

int SettleRequirementAction(int action, bool connected, const std::wstring& connectionType, bool helperExists) {
    if (action == kActionHelper && (!connected || !helperExists)) return kActionWebPage;
    if (action == kActionHelperOnLan)
        return helperExists && connected && connectionType == L"LAN" ? kActionHelper : kActionWebPage;
    return action;
}

}  // namespace prerequisites
