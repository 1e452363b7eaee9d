// Pictures for the forms: PNG, JPEG and GIF through GDI+ (resolved at run
// time from the system folder; BMP needs nothing but GDI), decoded once
// into pixels and drawn with their alpha channel.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/pixels.h"

namespace controls {

// A resource of a custom type ("WIN7INFO", "WIZARD2IMAGE", ...) holding a
// PNG, JPEG or GIF file.
std::optional<Pixels> LoadPictureResource(HINSTANCE instance, const wchar_t* type, const wchar_t* name);
// A bitmap the program carries: a .bmp file stored packed as a resource of
// type "PACKEDBITMAP", or else a BITMAP resource.
std::optional<Pixels> LoadBitmapResource(HINSTANCE instance, const wchar_t* name);
// A .bmp file held in memory (uncompressed rows only, as the program's own
// are); nothing when its header does not match its bytes.
std::optional<Pixels> DecodeBitmapFile(std::string_view bytes);
// A picture file of any of the four kinds.
std::optional<Pixels> LoadPictureFile(const std::wstring& path);
// Decodes a picture file held in memory.
std::optional<Pixels> DecodePicture(const void* bytes, std::size_t size);

// One picture of an animation and how long it stays.
struct AnimationFrame {
    Pixels pixels;
    UINT delayMs = 100;
};
// Every frame of an animated GIF file (a still picture gives one frame).
std::optional<std::vector<AnimationFrame>> LoadAnimationFile(const std::wstring& path);

// Stretches the picture into `target`, blending by its alpha channel.
void DrawPixels(HDC dc, const Pixels& picture, const RECT& target);

}  // namespace controls
