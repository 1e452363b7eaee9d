// The program's smaller dialogs and the helpers the forms share.
#pragma once

#include <windows.h>

#include <string>

#include "ui/windowed_run.h"

namespace ui {

// CreateDir: "The folder you selected does not exist..." - true for Yes.
bool AskCreateFolder(ui::WindowedRun& s, HWND owner);

// frmFolderBrowse: the drive list, the system's folder tree and a text box.
// False when the user cancelled; otherwise `selected` is the trimmed text.
bool BrowseForFolder(ui::WindowedRun& s, HWND owner, std::wstring& selected);

// frmCloseProcess: true when the user allows the listed programs to be
// closed.  Passive and silent runs do not ask (the caller answers for them).
bool AskClosePrograms(ui::WindowedRun& s, const std::wstring& programList);

// Disclaimer: the information or licence text before a patch is applied.
// useFile: the text comes from `file`, else from the definition's inline
// text.  Returns when the user agreed; Cancel and the close box end the run.
void ShowDisclaimer(ui::WindowedRun& s, bool useFile, const std::wstring& file);

// A Unicode text file read line by line, each line followed by CR LF; false
// when it cannot be read.
bool ReadUnicodeTextLines(ui::WindowedRun& s, const std::wstring& path, std::wstring& text);

// The browser is started in workingFolder: it outlives the setup, and must
// not hold the folder the setup runs from (a one-file package's unpacked
// folder is removed when the setup ends).
void OpenWebPage(const std::wstring& address, const std::wstring& workingFolder);

// "Do you want to cancel the installation?" with Yes and No, No the Enter
// button: true for Yes.
bool ConfirmCancel(ui::WindowedRun& s);

}  // namespace ui
