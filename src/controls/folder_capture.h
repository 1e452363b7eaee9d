// The system's browse-for-folder dialog placed inside a panel of one of the
// program's own forms: the form supplies the drive list, the text box and
// its buttons, the system supplies the folder tree.  The capture reports
// each change of the tree's selection and can make the tree jump to a path.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace controls {

class FolderCapture {
public:
    using SelectionChanged = std::function<void(const std::wstring& path)>;

    // Runs the system dialog (owned by `owner`, which stays disabled until
    // it ends) with its window inside `panel`, file-system folders only,
    // starting at `startFolder`.  Returns when Close is called.
    void Run(HWND owner, HWND panel, const std::wstring& startFolder, SelectionChanged onChange);
    // Makes the tree select `path`.
    void Reload(const std::wstring& path);
    // Ends the system dialog.
    void Close();
    bool Running() const { return dialog_ != nullptr; }

private:
    static int CALLBACK Callback(HWND dialog, UINT message, LPARAM lp, LPARAM data);
    void Embed(HWND dialog);

    HWND dialog_ = nullptr;
    HWND panel_ = nullptr;
    std::wstring startFolder_;
    SelectionChanged onChange_;
};

}  // namespace controls
