/*
 * Sorts account-right undo lines from the rest, asks the LSA to give back or take back each right,
 * and logs each result. Group policy is refreshed once at the end, and only when at least one
 * change went through.
 */
#include "account_right_lines.h"

#include "journal/account_rights.h"

namespace uninstaller {

std::vector<std::wstring> UndoAccountRights(const std::vector<std::wstring>& lines, UninstallLog& log) {
    std::vector<std::wstring> rest;
    journal::LsaAccountRights lsa(true);
    bool changed = false;
    for (const std::wstring& line : lines) {
        const auto undo = journal::ParseAccountRightUndoLine(line);
        if (!undo) {
            rest.push_back(line);
            continue;
        }
        const bool done = lsa.ChangeAccountRight(undo->add, undo->account, undo->right);
        log.Line(std::wstring(done ? L"Account right " : L"Account right could not be ") +
                 (undo->add ? L"given back: " : L"taken back: ") + undo->right + L" for " + undo->account);
        // One right changed is enough to trigger the refresh; a later failure does not cancel it.
        changed = changed || done;
    }
    if (changed) {
        lsa.RefreshGroupPolicy(false);
        lsa.RefreshGroupPolicy(true);
    }
    return rest;
}

}  // namespace uninstaller
