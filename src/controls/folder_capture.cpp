/*
 * Places the system's browse-for-folder dialog inside a panel of one of the program's forms and
 * reports the folders the user picks in it. Run stores the panel, the start folder and the
 * callback, then blocks in SHBrowseForFolderW, which runs its own message loop. The dialog's
 * BFFM_INITIALIZED notice reaches Callback, which calls Embed to strip the dialog's frame, make it
 * a child of the panel, leave only the tree showing and select the start folder. Each
 * BFFM_SELCHANGED notice is turned into a path for the callback. Close posts a cancel so that Run
 * returns, and dialog_ stays set only while the dialog lives.
 */
#include "controls/folder_capture.h"

#include <shlobj.h>

#include "controls/event_loop.h"

namespace controls {

namespace {

// EnumChildWindows callback: it stops at the first descendant whose class is the tree view and
// writes its handle into the HWND that `found` points to, because returning FALSE ends the
// enumeration.
BOOL CALLBACK FindTree(HWND child, LPARAM found) {
    wchar_t className[32] = {};
    ::GetClassNameW(child, className, 32);
    if (::lstrcmpiW(className, L"SysTreeView32") == 0) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void FolderCapture::Run(HWND owner, HWND panel, const std::wstring& startFolder, SelectionChanged onChange) {
    panel_ = panel;
    startFolder_ = startFolder;
    onChange_ = std::move(onChange);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = L"";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = Callback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    // Blocks until the dialog ends, normally through Close's IDCANCEL, which makes it return null;
    // a returned id list is only freed, since each selection was already reported.
    LPITEMIDLIST chosen = ::SHBrowseForFolderW(&info);
    if (chosen) ::CoTaskMemFree(chosen);
    // Cleared once the dialog is gone, so Running turns false and Reload and Close do nothing.
    dialog_ = nullptr;
}

void FolderCapture::Embed(HWND dialog) {
    dialog_ = dialog;
    // From a window of its own to a child of the panel, without frame,
    // title or buttons; the tree fills the panel.
    LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
    style &= ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | DS_MODALFRAME);
    style |= WS_CHILD;
    ::SetWindowLongW(dialog, GWL_STYLE, style);
    LONG exStyle = ::GetWindowLongW(dialog, GWL_EXSTYLE);
    exStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_APPWINDOW);
    exStyle |= WS_EX_CONTROLPARENT;
    ::SetWindowLongW(dialog, GWL_EXSTYLE, exStyle);
    ::SetParent(dialog, panel_);
    RECT area{};
    ::GetClientRect(panel_, &area);
    ::SetWindowPos(dialog, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER | SWP_FRAMECHANGED);
    HWND tree = nullptr;
    ::EnumChildWindows(dialog, FindTree, reinterpret_cast<LPARAM>(&tree));
    // Walks only the dialog's direct children and hides every one except the tree that FindTree
    // found.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (child != tree) ::ShowWindow(child, SW_HIDE);
    }
    if (tree) {
        ::SetWindowPos(tree, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER);
        // Tab leaves the tree for the form's other controls, Esc and Enter
        // are the form's Cancel and OK.
        HandKeysToForm(tree);
    }
    ::ShowWindow(dialog, SW_SHOW);
    // Runs after dialog_ is set, because Reload does nothing without it; an empty start folder
    // leaves the tree's own selection.
    Reload(startFolder_);
}

void FolderCapture::Reload(const std::wstring& path) {
    if (dialog_ && !path.empty())
        ::SendMessageW(dialog_, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
}

void FolderCapture::Close() {
    if (dialog_) ::PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
}

int CALLBACK FolderCapture::Callback(HWND dialog, UINT message, LPARAM lp, LPARAM data) {
    auto* capture = reinterpret_cast<FolderCapture*>(data);
    if (message == BFFM_INITIALIZED) {
        capture->Embed(dialog);
    } else if (message == BFFM_SELCHANGED && capture->onChange_) {
        wchar_t path[MAX_PATH] = {};
        // Items outside the file system give no path and are not reported.
        if (::SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lp), path)) capture->onChange_(path);
    }
    return 0;
}

}  // namespace controls
