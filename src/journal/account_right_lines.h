// The undo of a changed account right as the uninstall definition file
// holds it: "MODIFYRIGHTS:" + account + "<TYPE>ADD<RIGHT>" (or REMOVE) +
// right.  Text only, so that the reader can be fuzzed natively.
#pragma once

#include <optional>
#include <string>

namespace journal {

std::wstring AccountRightUndoLine(const std::wstring& account, bool add, const std::wstring& right);
struct AccountRightUndo {
    std::wstring account;
    bool add = false;
    std::wstring right;
};
std::optional<AccountRightUndo> ParseAccountRightUndoLine(const std::wstring& line);

}  // namespace journal
