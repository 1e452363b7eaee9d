#include "engine/installed_product_search.h"

#include "base/text.h"
#include "engine/user_context.h"

namespace engine {

namespace {

// The logged-on user's own hive, searched as that user when the setup runs
// under another account and does per-user work as the logged-on user.  The
// entries found there stand under HKEY_CURRENT_USER, which the registry
// calls reach as that user again when they act on them.
void SearchLoggedOnUserHive(RunState& s, int view, const std::wstring& text, bool exact, bool ownFamilyOnly,
                            std::vector<records::InstalledProductRecord>& found) {
    const engine::UserRegistryRoot user = engine::BeginUserRegistryRoot(s, HKEY_CURRENT_USER);
    if (user.opened) {
        const std::size_t before = found.size();
        records::SearchUninstallEntries(s.files, user.root, view, true, text, exact, ownFamilyOnly, found);
        for (std::size_t i = before; i < found.size(); ++i) found[i].hive = HKEY_CURRENT_USER;
    }
    engine::EndUserRegistryRoot(s, user);
}

bool RunsUnderAnotherAccount(const RunState& s) {
    return !s.LoggedOnUserName.empty() && !base::EqualsNoCase(s.LoggedOnUserName, s.ProcessAccountName);
}

}  // namespace

void FindInstalledProducts(RunState& s, const std::wstring& text, bool exact, bool ownFamilyOnly,
                           std::vector<records::InstalledProductRecord>& found) {
    const bool another = RunsUnderAnotherAccount(s);
    const auto currentUser = [&](int view) {
        if (another) SearchLoggedOnUserHive(s, view, text, exact, ownFamilyOnly, found);
        records::SearchUninstallEntries(s.files, HKEY_CURRENT_USER, view, false, text, exact, ownFamilyOnly, found);
    };
    records::SearchUninstallEntries(s.files, HKEY_LOCAL_MACHINE, 32, false, text, exact, ownFamilyOnly, found);
    currentUser(32);
    if (s.os.OsIs64Bit) {
        records::SearchUninstallEntries(s.files, HKEY_LOCAL_MACHINE, 64, false, text, exact, ownFamilyOnly, found);
        // HKEY_CURRENT_USER\Software is shared by both views: the second
        // pass would find the same entries again.
        const std::size_t before = found.size();
        currentUser(64);
        for (std::size_t i = before; i < found.size();) {
            bool duplicate = false;
            for (std::size_t j = 0; j < before && !duplicate; ++j)
                duplicate = found[j].hive == found[i].hive && base::EqualsNoCase(found[j].keyName, found[i].keyName);
            if (duplicate) found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
            else ++i;
        }
    }
    engine::SelectRegistryAccess(s, s.InstallAs64Bit && s.os.OsIs64Bit);
}

}  // namespace engine
