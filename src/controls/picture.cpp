/*
 * Turns pictures from memory, resources and files into plain 32-bit pixel buffers, and draws such
 * buffers into a device context. GDI+ is looked up at run time and started only for the length of
 * one decoding. Its bitmap or the active frame of an animation is copied row by row into a Pixels
 * buffer, so nothing of GDI+ outlives the call. Plain bitmaps go through GDI instead and are made
 * opaque. Every loader returns an empty optional on failure rather than a partial picture.
 */
#include "controls/picture.h"

#include <objidl.h>
#include <ole2.h>

#include <cstring>
#include <utility>

#include "base/dynamic_api.h"
#include "base/resources.h"

namespace controls {

namespace {

// The few GDI+ flat-API declarations needed, so the program neither links
// gdiplus.dll nor needs its C++ headers.
struct GdiplusStartupInput {
    // GdiplusStartup accepts only version 1 of this structure, and its fields must keep the
    // library's order and sizes.
    UINT32 version = 1;
    void* debugCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};
struct GpRect {
    INT x, y, width, height;
};
// Filled by GdipBitmapLockBits: scan0 points at the first row and stride is the distance in bytes
// between rows.
struct GpBitmapData {
    UINT width, height;
    INT stride;
    INT pixelFormat;
    void* scan0;
    UINT_PTR reserved;
};
constexpr INT kPixelFormat32bppPARGB = 0x000E200B;
constexpr UINT kImageLockModeRead = 1;

using StartupFn = int(WINAPI*)(ULONG_PTR*, const GdiplusStartupInput*, void*);
using ShutdownFn = void(WINAPI*)(ULONG_PTR);
using FromStreamFn = int(WINAPI*)(IStream*, void**);
using FromFileFn = int(WINAPI*)(const wchar_t*, void**);
using WidthFn = int(WINAPI*)(void*, UINT*);
using LockFn = int(WINAPI*)(void*, const GpRect*, UINT, INT, GpBitmapData*);
using UnlockFn = int(WINAPI*)(void*, GpBitmapData*);
using DisposeFn = int(WINAPI*)(void*);

// Every function is resolved again for each object, and complete() is false when any lookup yields
// null. Callers must check complete() before making any call.
struct Gdiplus {
    StartupFn startup = base::ResolveSystem<StartupFn>(L"gdiplus.dll", "GdiplusStartup");
    ShutdownFn shutdown = base::ResolveSystem<ShutdownFn>(L"gdiplus.dll", "GdiplusShutdown");
    FromStreamFn fromStream = base::ResolveSystem<FromStreamFn>(L"gdiplus.dll", "GdipCreateBitmapFromStream");
    FromFileFn fromFile = base::ResolveSystem<FromFileFn>(L"gdiplus.dll", "GdipCreateBitmapFromFile");
    WidthFn width = base::ResolveSystem<WidthFn>(L"gdiplus.dll", "GdipGetImageWidth");
    WidthFn height = base::ResolveSystem<WidthFn>(L"gdiplus.dll", "GdipGetImageHeight");
    LockFn lock = base::ResolveSystem<LockFn>(L"gdiplus.dll", "GdipBitmapLockBits");
    UnlockFn unlock = base::ResolveSystem<UnlockFn>(L"gdiplus.dll", "GdipBitmapUnlockBits");
    DisposeFn dispose = base::ResolveSystem<DisposeFn>(L"gdiplus.dll", "GdipDisposeImage");
    bool complete() const {
        return startup && shutdown && fromStream && fromFile && width && height && lock && unlock && dispose;
    }
};

// The frames of an animated GIF, and each frame's delay.
using DimensionsCountFn = int(WINAPI*)(void*, UINT*);
using DimensionsListFn = int(WINAPI*)(void*, GUID*, UINT);
using FrameCountFn = int(WINAPI*)(void*, const GUID*, UINT*);
using SelectFrameFn = int(WINAPI*)(void*, const GUID*, UINT);
using PropertySizeFn = int(WINAPI*)(void*, PROPID, UINT*);
using PropertyItemFn = int(WINAPI*)(void*, PROPID, UINT, void*);
// Header of the block that GdipGetPropertyItem fills: value points at data stored in the same
// block just after the header, and length counts bytes.
struct GpPropertyItem {
    PROPID id;
    ULONG length;
    WORD type;
    void* value;
};
constexpr PROPID kPropertyTagFrameDelay = 0x5100;

// Resolved separately from Gdiplus, so still pictures decode even where these frame functions
// cannot be found.
struct GdiplusFrames {
    DimensionsCountFn dimensionsCount =
        base::ResolveSystem<DimensionsCountFn>(L"gdiplus.dll", "GdipImageGetFrameDimensionsCount");
    DimensionsListFn dimensionsList =
        base::ResolveSystem<DimensionsListFn>(L"gdiplus.dll", "GdipImageGetFrameDimensionsList");
    FrameCountFn frameCount = base::ResolveSystem<FrameCountFn>(L"gdiplus.dll", "GdipImageGetFrameCount");
    SelectFrameFn selectFrame = base::ResolveSystem<SelectFrameFn>(L"gdiplus.dll", "GdipImageSelectActiveFrame");
    PropertySizeFn propertySize = base::ResolveSystem<PropertySizeFn>(L"gdiplus.dll", "GdipGetPropertyItemSize");
    PropertyItemFn propertyItem = base::ResolveSystem<PropertyItemFn>(L"gdiplus.dll", "GdipGetPropertyItem");
    bool complete() const {
        return dimensionsCount && dimensionsList && frameCount && selectFrame && propertySize && propertyItem;
    }
};

// The bitmap's (active frame's) pixels, copied out.
std::optional<Pixels> CopyPixels(Gdiplus& api, void* bitmap) {
    // Width and height stay zero when the queries fail, and the check below then returns nothing.
    UINT width = 0, height = 0;
    api.width(bitmap, &width);
    api.height(bitmap, &height);
    GpRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    GpBitmapData data{};
    // Requesting the premultiplied 32-bit format makes GDI+ convert any source format, so each row
    // is exactly width times 4 bytes. This is the premultiplied form that AlphaBlend in DrawPixels
    // expects.
    if (width == 0 || height == 0 || api.lock(bitmap, &all, kImageLockModeRead, kPixelFormat32bppPARGB, &data) != 0)
        return std::nullopt;
    Pixels pixels;
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.data.resize(static_cast<std::size_t>(width) * height);
    // The row length can differ from stride because of padding, so rows are copied one at a time.
    // For example, each row of a 3-pixel-wide picture takes 12 bytes from scan0 plus row times
    // stride.
    for (UINT row = 0; row < height; ++row) {
        std::memcpy(&pixels.data[static_cast<std::size_t>(row) * width],
                    static_cast<const BYTE*>(data.scan0) + static_cast<std::ptrdiff_t>(row) * data.stride, width * 4);
    }
    // The bits must be unlocked before the caller disposes of the bitmap.
    api.unlock(bitmap, &data);
    return pixels;
}

// GDI+ is started for one decoding and shut down again: the pixels are
// copied out, so nothing of it is needed later.
template <typename MakeBitmap, typename Read>
auto WithGdiplusBitmap(MakeBitmap makeBitmap, Read read) -> decltype(read(std::declval<Gdiplus&>(), nullptr)) {
    // Return type is whatever read returns, an optional, so each early return gives an empty
    // result.
    Gdiplus api;
    if (!api.complete()) return std::nullopt;
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    if (api.startup(&token, &input, nullptr) != 0) return std::nullopt;
    // Stays empty when the bitmap cannot be made, for example an unreadable file or stream.
    decltype(read(api, nullptr)) result;
    void* bitmap = nullptr;
    if (makeBitmap(api, &bitmap) == 0 && bitmap) {
        result = read(api, bitmap);
        // The bitmap is disposed before GdiplusShutdown, because GDI+ objects may not outlive the
        // library's shutdown.
        api.dispose(bitmap);
    }
    api.shutdown(token);
    return result;
}

template <typename MakeBitmap>
std::optional<Pixels> DecodeWithGdiplus(MakeBitmap makeBitmap) {
    return WithGdiplusBitmap(makeBitmap, [](Gdiplus& api, void* bitmap) { return CopyPixels(api, bitmap); });
}

// Each frame's delay in milliseconds from the GIF's delay list (hundredths
// of a second); a missing or zero delay plays at 10 frames a second.
std::vector<UINT> FrameDelays(const GdiplusFrames& frames, void* bitmap, UINT count) {
    // 100 ms is the default for every frame, kept wherever the list is missing, shorter than
    // count, or zero.
    std::vector<UINT> delays(count, 100);
    UINT size = 0;
    // The size covers the header and the data that value points to, so it cannot be smaller than
    // the header alone.
    if (frames.propertySize(bitmap, kPropertyTagFrameDelay, &size) != 0 || size < sizeof(GpPropertyItem)) return delays;
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<GpPropertyItem*>(buffer.data());
    if (frames.propertyItem(bitmap, kPropertyTagFrameDelay, size, item) != 0 || !item->value) return delays;
    const auto* hundredths = static_cast<const LONG*>(item->value);
    // The list may hold fewer entries than frames. A value of 5 hundredths becomes 50 ms, and 0 or
    // a negative value keeps 100 ms.
    for (UINT i = 0; i < count && i < item->length / sizeof(LONG); ++i)
        if (hundredths[i] > 0) delays[i] = static_cast<UINT>(hundredths[i]) * 10;
    return delays;
}

// Converts any bitmap, whatever its own depth, to top-down 32-bit pixels through GetDIBits against
// the screen DC.
std::optional<Pixels> PixelsOfBitmap(HBITMAP bitmap) {
    BITMAP info{};
    if (!::GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return std::nullopt;
    Pixels pixels;
    pixels.width = info.bmWidth;
    pixels.height = info.bmHeight;
    pixels.data.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = pixels.width;
    header.bmiHeader.biHeight = -pixels.height;  // rows from the top
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(pixels.height), pixels.data.data(), &header,
                                 DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // Anything short of all rows counts as a failure, so a partial picture is never returned.
    if (rows != pixels.height) return std::nullopt;
    // GetDIBits leaves the fourth byte of each pixel unset. Without forcing it to full alpha,
    // AlphaBlend in DrawPixels would treat the bitmap as transparent.
    for (auto& pixel : pixels.data) pixel |= 0xFF000000u;  // a bitmap is opaque
    return pixels;
}

}  // namespace

// CreateStreamOnHGlobal needs movable global memory, so the bytes are copied into it first.
std::optional<Pixels> DecodePicture(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) return std::nullopt;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return std::nullopt;
    void* target = ::GlobalLock(memory);
    if (!target) {
        ::GlobalFree(memory);
        return std::nullopt;
    }
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(memory);
    IStream* stream = nullptr;
    // With TRUE the stream frees the memory when it is released. Only on failure does the memory
    // still have to be freed here.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        ::GlobalFree(memory);
        return std::nullopt;
    }
    auto pixels = DecodeWithGdiplus([stream](Gdiplus& api, void** bitmap) { return api.fromStream(stream, bitmap); });
    // The stream is released only after decoding has ended, since GDI+ reads from it during
    // DecodeWithGdiplus.
    stream->Release();
    return pixels;
}

std::optional<Pixels> LoadPictureResource(HINSTANCE instance, const wchar_t* type, const wchar_t* name) {
    HRSRC found = ::FindResourceW(instance, name, type);
    if (!found) return std::nullopt;
    HGLOBAL loaded = ::LoadResource(instance, found);
    // A null pointer from a failed load makes DecodePicture return nothing.
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    return DecodePicture(bytes, ::SizeofResource(instance, found));
}

// Decodes a whole bitmap file held in memory, limited to uncompressed 24- or 32-bit images at most
// 0x4000 pixels in each direction.
std::optional<Pixels> DecodeBitmapFile(std::string_view bytes) {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    if (bytes.size() < sizeof file + sizeof header) return std::nullopt;
    std::memcpy(&file, bytes.data(), sizeof file);
    std::memcpy(&header, bytes.data() + sizeof file, sizeof header);
    // The limits keep stride times rows well inside size_t, and the offset checks keep the pixel
    // data inside the given bytes.
    if (file.bfType != 0x4D42 || header.biSize < sizeof header || header.biCompression != BI_RGB ||
        header.biWidth <= 0 || header.biHeight == 0 || header.biWidth > 0x4000 || header.biHeight > 0x4000 ||
        header.biHeight < -0x4000 || (header.biBitCount != 24 && header.biBitCount != 32) ||
        file.bfOffBits < sizeof file + header.biSize || file.bfOffBits > bytes.size())
        return std::nullopt;
    // Rows are padded to 4 bytes. For example, 10 pixels at 24 bits gives (240 + 31) / 32 * 4 = 32
    // bytes per row.
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    // A negative height means the rows are stored top-down. Only the count of rows matters here,
    // because the header keeps its sign.
    const std::size_t rows = static_cast<std::size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    // bfOffBits was already checked to be at most the size, so this subtraction cannot wrap.
    if (bytes.size() - file.bfOffBits < stride * rows) return std::nullopt;
    BITMAPINFO info{};
    info.bmiHeader = header;
    // The size is set to the basic header's size, so any larger header in the file is read only as
    // far as this one.
    info.bmiHeader.biSize = sizeof header;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return std::nullopt;
    std::memcpy(bits, bytes.data() + file.bfOffBits, stride * rows);
    // PixelsOfBitmap converts 24-bit rows to 32-bit pixels and marks every pixel opaque.
    auto pixels = PixelsOfBitmap(bitmap);
    ::DeleteObject(bitmap);
    return pixels;
}

std::optional<Pixels> LoadBitmapResource(HINSTANCE instance, const wchar_t* name) {
    // A resource of type PACKEDBITMAP holds a whole bitmap file and is decoded by
    // DecodeBitmapFile. Otherwise the name is loaded as an ordinary bitmap resource.
    if (const auto packed = base::LoadResourceBytes(instance, name, L"PACKEDBITMAP")) return DecodeBitmapFile(*packed);
    HANDLE bitmap = ::LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (!bitmap) return std::nullopt;
    auto pixels = PixelsOfBitmap(static_cast<HBITMAP>(bitmap));
    ::DeleteObject(bitmap);
    return pixels;
}

// Files are decoded through GDI+ first. If GDI+ cannot be found or cannot read the file, LoadImage
// is tried, which reads bitmap files only.
std::optional<Pixels> LoadPictureFile(const std::wstring& path) {
    auto pixels =
        DecodeWithGdiplus([&path](Gdiplus& api, void** bitmap) { return api.fromFile(path.c_str(), bitmap); });
    if (pixels) return pixels;
    HANDLE bitmap = ::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!bitmap) return std::nullopt;
    pixels = PixelsOfBitmap(static_cast<HBITMAP>(bitmap));
    ::DeleteObject(bitmap);
    return pixels;
}

// Frame functions are checked before GDI+ is started, so a missing function never starts the
// library for nothing.
std::optional<std::vector<AnimationFrame>> LoadAnimationFile(const std::wstring& path) {
    GdiplusFrames frames;
    if (!frames.complete()) return std::nullopt;
    return WithGdiplusBitmap(
        [&path](Gdiplus& api, void** bitmap) { return api.fromFile(path.c_str(), bitmap); },
        [&frames](Gdiplus& api, void* bitmap) -> std::optional<std::vector<AnimationFrame>> {
            UINT dimensions = 0;
            // Only the first frame dimension is used, both to count the frames and to select them.
            if (frames.dimensionsCount(bitmap, &dimensions) != 0 || dimensions == 0) return std::nullopt;
            std::vector<GUID> ids(dimensions);
            UINT count = 0;
            if (frames.dimensionsList(bitmap, ids.data(), dimensions) != 0 ||
                frames.frameCount(bitmap, &ids[0], &count) != 0 || count == 0)
                return std::nullopt;
            const std::vector<UINT> delays = FrameDelays(frames, bitmap, count);
            std::vector<AnimationFrame> result;
            for (UINT i = 0; i < count; ++i) {
                // Selecting a frame makes CopyPixels read that frame. A failure at any frame
                // discards all the frames already read.
                if (frames.selectFrame(bitmap, &ids[0], i) != 0) return std::nullopt;
                std::optional<Pixels> pixels = CopyPixels(api, bitmap);
                if (!pixels) return std::nullopt;
                result.push_back({std::move(*pixels), delays[i]});
            }
            return result;
        });
}

// Expects the premultiplied pixels that the loaders produce.
void DrawPixels(HDC dc, const Pixels& drawn, const RECT& target) {
    if (drawn.empty()) return;
    // A picture drawn at another size than its own (a larger screen
    // setting) is re-sampled smoothly first: the system stretches it pixel
    // by pixel, which looks blocky.
    const int targetWidth = target.right - target.left, targetHeight = target.bottom - target.top;
    if (targetWidth <= 0 || targetHeight <= 0) return;
    const bool resize = targetWidth != drawn.width || targetHeight != drawn.height;
    // Resampled to the target's exact size, so the blit below copies one pixel per pixel.
    const Pixels resampled = resize ? ResampleBilinear(drawn, targetWidth, targetHeight) : Pixels{};
    const Pixels& picture = resize ? resampled : drawn;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = picture.width;
    header.bmiHeader.biHeight = -picture.height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) return;
    // The section is top-down and 32-bit like Pixels, so the buffer can be copied in one block.
    std::memcpy(bits, picture.data.data(), picture.data.size() * 4);
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, section);
    const int width = target.right - target.left, height = target.bottom - target.top;
    // AlphaBlend lives in msimg32.dll, which every Windows since 98 has.
    using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    auto alphaBlend = base::ResolveSystem<AlphaBlendFn>(L"msimg32.dll", "AlphaBlend");
    // AC_SRC_ALPHA blends each pixel by its own alpha at full constant opacity. This expects
    // premultiplied colours.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    // If AlphaBlend cannot be found or fails, StretchBlt copies the pixels without transparency.
    if (!alphaBlend || !alphaBlend(dc, target.left, target.top, width, height, memory, 0, 0, picture.width,
                                   picture.height, blend)) {
        ::StretchBlt(dc, target.left, target.top, width, height, memory, 0, 0, picture.width, picture.height, SRCCOPY);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(section);
}

}  // namespace controls
