/*
 * A window class that cycles the frames of a decoded animation on one timer. Each window's state
 * is created with the window and lives in its GWLP_USERDATA until WM_NCDESTROY stops the timer and
 * deletes it. PlayAnimation replaces the frames and restarts from the first; each timer tick moves
 * to the next frame and sets the timer anew for that frame's delay, and WM_PAINT draws the current
 * frame over white.
 */
#include "controls/animation_player.h"

#include <memory>
#include <vector>

#include "controls/picture.h"

namespace controls {

namespace {

constexpr wchar_t kPlayerClass[] = L"KvxAnimationPlayer";
constexpr UINT_PTR kFrameTimer = 1;
// Frames faster than this only cost processor time.
constexpr UINT kShortestDelayMs = 20;

// current indexes frames and is set back to 0 whenever the frames are replaced.
struct PlayerState {
    std::vector<AnimationFrame> frames;
    std::size_t current = 0;
};

PlayerState* StateOf(HWND player) {
    return reinterpret_cast<PlayerState*>(::GetWindowLongPtrW(player, GWLP_USERDATA));
}

void ScheduleNextFrame(HWND player, const PlayerState& state) {
    // A single frame is drawn once and needs no timer.
    if (state.frames.size() < 2) return;
    // Setting the same timer ID replaces the pending one, so each frame waits its own delay: a
    // delay of 0 or 10 ms waits 20 ms, one of 100 ms waits 100 ms.
    const UINT delay = state.frames[state.current].delayMs;
    ::SetTimer(player, kFrameTimer, delay < kShortestDelayMs ? kShortestDelayMs : delay, nullptr);
}

LRESULT CALLBACK PlayerProc(HWND player, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_NCCREATE:
        ::SetWindowLongPtrW(player, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PlayerState));
        break;
    case WM_NCDESTROY:
        ::KillTimer(player, kFrameTimer);
        delete StateOf(player);
        ::SetWindowLongPtrW(player, GWLP_USERDATA, 0);
        break;
    case WM_TIMER:
        if (wp == kFrameTimer) {
            if (PlayerState* state = StateOf(player); state && !state->frames.empty()) {
                // After the last frame the index wraps to 0, so the animation repeats without end.
                state->current = (state->current + 1) % state->frames.size();
                ::InvalidateRect(player, nullptr, FALSE);
                ScheduleNextFrame(player, *state);
            }
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // The paint handler fills the whole client area itself, and every invalidation passes
        // FALSE, so no separate erase is needed.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(player, &paint);
        RECT client{};
        ::GetClientRect(player, &client);
        // Transparent parts of a frame show the white panel behind it.
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        if (PlayerState* state = StateOf(player); state && !state->frames.empty())
            DrawPixels(dc, state->frames[state->current].pixels, client);
        ::EndPaint(player, &paint);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcW(player, message, wp, lp);
}

}  // namespace

const wchar_t* AnimationPlayerClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlayerProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPlayerClass;
    ::RegisterClassExW(&wc);  // fails harmlessly when already registered
    return kPlayerClass;
}

bool PlayAnimation(HWND player, const std::wstring& gifPath) {
    PlayerState* state = player ? StateOf(player) : nullptr;
    if (!state) return false;
    ::KillTimer(player, kFrameTimer);
    std::optional<std::vector<AnimationFrame>> frames = LoadAnimationFile(gifPath);
    // On failure the timer has already been stopped and the earlier frames stay in the state.
    if (!frames || frames->empty()) return false;
    state->frames = std::move(*frames);
    state->current = 0;
    ::InvalidateRect(player, nullptr, FALSE);
    ScheduleNextFrame(player, *state);
    return true;
}

void StopAnimation(HWND player) {
    if (player) ::KillTimer(player, kFrameTimer);
}

}  // namespace controls
