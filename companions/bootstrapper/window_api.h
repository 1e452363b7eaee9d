// The window and drawing functions the bootstrapper needs for its message
// box and its progress window, loaded from the system folder the first
// time either is shown.  They are not imported: under Wine a process that
// imports user32 or gdi32 spends tens of milliseconds setting them up
// before its first line runs, and a silent or small one-file package
// shows neither.
#pragma once

#include <windows.h>

namespace bundle {

struct WindowApi {
    decltype(&::AdjustWindowRectEx) AdjustWindowRectEx;
    decltype(&::BeginPaint) BeginPaint;
    decltype(&::CreateWindowExW) CreateWindowExW;
    decltype(&::DefWindowProcW) DefWindowProcW;
    decltype(&::DestroyWindow) DestroyWindow;
    decltype(&::DispatchMessageW) DispatchMessageW;
    decltype(&::DrawEdge) DrawEdge;
    decltype(&::DrawTextW) DrawTextW;
    decltype(&::EndPaint) EndPaint;
    decltype(&::FillRect) FillRect;
    decltype(&::GetClientRect) GetClientRect;
    decltype(&::GetSysColorBrush) GetSysColorBrush;
    decltype(&::GetSystemMetrics) GetSystemMetrics;
    decltype(&::GetWindowLongW) GetWindowLongW;
    decltype(&::InflateRect) InflateRect;
    decltype(&::InvalidateRect) InvalidateRect;
    decltype(&::LoadCursorW) LoadCursorW;
    decltype(&::LoadIconW) LoadIconW;
    decltype(&::MessageBoxW) MessageBoxW;
    decltype(&::PeekMessageW) PeekMessageW;
    decltype(&::RegisterClassW) RegisterClassW;
    decltype(&::SetWindowLongW) SetWindowLongW;
    decltype(&::ShowWindow) ShowWindow;
    decltype(&::TranslateMessage) TranslateMessage;
    decltype(&::UpdateWindow) UpdateWindow;
    decltype(&::GetStockObject) GetStockObject;
    decltype(&::SelectObject) SelectObject;
    decltype(&::SetBkMode) SetBkMode;
};

// The functions, loaded on the first call; nothing when one is missing.
const WindowApi* WindowFunctions();

}  // namespace bundle
