// The animated-picture player: a child window that shows the frames of an
// animated GIF in turn on a timer, stretched to its size.  The forms create
// it hidden and start it when the installation begins.
#pragma once

#include <windows.h>

#include <string>

namespace controls {

// The player's window class, registered on first use.
const wchar_t* AnimationPlayerClass(HINSTANCE instance);

// Loads the file and starts playing it from the first frame; false (and
// nothing shown) when the file cannot be decoded.
bool PlayAnimation(HWND player, const std::wstring& gifPath);
// Stops at the frame shown.
void StopAnimation(HWND player);

}  // namespace controls
