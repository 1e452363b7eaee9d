/*
 * Turns measured values into the wording the log header shows. Each function is a fixed mapping or
 * a simple join, with no state.
 */
#include "engine/log_texts.h"

#include "base/text.h"

namespace engine {

std::wstring SpeedText(std::uint32_t megahertz) { return std::to_wstring(megahertz) + L" Mhz"; }

std::wstring DepPolicyText(int policy) {
    switch (policy) {
    case 0: return L"Always Off";
    case 1: return L"Always On";
    case 2: return L"OS Components Only (opt-in)";
    case 3: return L"On (opt-out)";
    default: return L"Unknown";
    }
}

std::wstring InstallModeText(int usedInstallMode) {
    switch (usedInstallMode) {
    case 0: return L"Install not allowed (if you see this, there's a bug!)";
    case 1: return L"Admin install by non-admin; non-admin profile used";
    case 2: return L"Admin install by non-admin; admin/provided profile used";
    case 3: return L"Admin install by non-admin; shortcuts for all users";
    case 100: return L"Admin/Normal install";
    case 101: return L"NON-ADMIN INSTALL";
    case 102: return L"NON-ADMIN INSTALL (admin treated as non-admin)";
    default: return {};
    }
}

std::wstring OsVersionLine(const prerequisites::OsInfo& os) {
    const std::wstring numbers = std::to_wstring(os.OsMajor) + L"." + std::to_wstring(os.OsMinor) +
                                 L"." + std::to_wstring(os.OsBuild);
    const std::wstring servicePack = base::TrimmedCopy(os.ServicePackText);
    // Without a known name, the numbers and the service pack are joined and trimmed, so 1.2.3 with
    // no service pack gives "OS Version: 1.2.3" with no trailing space. With a name, the numbers
    // go in brackets, followed by the service pack only when it is not blank.
    if (os.OsName.empty())
        return L"OS Version: " + base::TrimmedCopy(numbers + L" " + servicePack);
    if (!servicePack.empty())
        return L"OS Version: " + os.OsName + L" (" + numbers + L" " + servicePack + L")";
    return L"OS Version: " + os.OsName + L" (" + numbers + L")";
}

}  // namespace engine
