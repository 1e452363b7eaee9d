// A small window with a bar, shown while a large archive is checked and
// unpacked, so that a long wait does not look like nothing is happening.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "window_api.h"

namespace bundle {

class ProgressWindow {
public:
    explicit ProgressWindow(const std::wstring& title);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Moves the bar and handles the window's messages; cheap to call often.
    void Show(std::uint64_t done, std::uint64_t total);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND window);

    const WindowApi* api_;
    HWND window_ = nullptr;
    int permille_ = -1;
};

}  // namespace bundle
