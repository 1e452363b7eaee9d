/*
 * Writes and reads the one-line undo of an account-right change; the reader matches its keys in
 * any case, trims each field, and returns nothing for an unknown kind or an empty account or
 * right.
 */
#include "journal/account_right_lines.h"

#include "base/text.h"

namespace journal {

std::wstring AccountRightUndoLine(const std::wstring& account, bool add, const std::wstring& right) {
    return L"MODIFYRIGHTS:" + account + (add ? L"<TYPE>ADD<RIGHT>" : L"<TYPE>REMOVE<RIGHT>") + right;
}

std::optional<AccountRightUndo> ParseAccountRightUndoLine(const std::wstring& line) {
    constexpr std::wstring_view kKey = L"MODIFYRIGHTS:";
    if (!base::StartsWithNoCase(line, kKey)) return std::nullopt;
    const std::size_t type = base::FindNoCase(line, L"<TYPE>");
    const std::size_t right = base::FindNoCase(line, L"<RIGHT>");
    if (type == std::wstring::npos || right == std::wstring::npos || right < type) return std::nullopt;
    AccountRightUndo undo;
    undo.account = base::TrimmedCopy(std::wstring_view(line).substr(kKey.size(), type - kKey.size()));
    // The offsets 6 and 7 skip "<TYPE>" and "<RIGHT>", so "MODIFYRIGHTS:Guest<type> add <RIGHT>X"
    // yields kind "ADD", account "Guest" and right "X".
    const std::wstring kind = base::UpperCase(base::Trim(std::wstring_view(line).substr(type + 6, right - type - 6)));
    if (kind == L"ADD") undo.add = true;
    else if (kind != L"REMOVE") return std::nullopt;
    undo.right = base::TrimmedCopy(std::wstring_view(line).substr(right + 7));
    if (undo.account.empty() || undo.right.empty()) return std::nullopt;
    return undo;
}

}  // namespace journal
