// User rights and privileges of accounts, through the Local Security
// Authority: the check, the change and the policy refresh that the setup's
// account-right phase makes, and the undo the uninstaller makes from the
// "MODIFYRIGHTS:" lines of the uninstall definition file.
#pragma once

#include <optional>
#include <string>

#include "journal/account_right_lines.h"

namespace journal {

enum class RightHeld { No = 0, Yes = 1, CheckFailed = 2 };

// What the phases need from the LSA; the real one is LsaAccountRights.
class AccountRightsApi {
public:
    virtual ~AccountRightsApi() = default;
    virtual RightHeld HasAccountRight(const std::wstring& account, const std::wstring& right) = 0;
    virtual bool ChangeAccountRight(bool add, const std::wstring& account, const std::wstring& right) = 0;
    // computer: the machine's policy, else the user's.
    virtual void RefreshGroupPolicy(bool computer) = 0;
};

class LsaAccountRights final : public AccountRightsApi {
public:
    // forcedRefresh: Windows 5.1 and later, except 6.0 without a service
    // pack, refresh the policy with the forced call.
    explicit LsaAccountRights(bool forcedRefresh) : forcedRefresh_(forcedRefresh) {}
    RightHeld HasAccountRight(const std::wstring& account, const std::wstring& right) override;
    bool ChangeAccountRight(bool add, const std::wstring& account, const std::wstring& right) override;
    void RefreshGroupPolicy(bool computer) override;

private:
    bool forcedRefresh_;
};

}  // namespace journal
