// What the programs carry packed comes out exactly as it went in, and damage
// is refused rather than written out as a program; the wizard's bitmaps
// decode from their .bmp bytes pixel for pixel.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "base/resources.h"
#include "controls/picture.h"

namespace {

// As tools/pack_resource.py packs a file.
std::string Packed(const std::string& data, std::uint32_t recordedSize) {
    // compressBound gives the largest output compress2 can produce for this input, so the buffer
    // never runs short; compress2 then writes the real stream length back into size, which the
    // resize below keeps.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string stream(size, '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    stream.resize(size);
    // The header is eight bytes: four marker characters, then the recorded size in little-endian
    // order, low byte first. The program below is 200002 bytes, 0x00030D42, which gives the bytes
    // 42 0D 03 00.
    std::string packed = "KVXZ";
    // The shift binds tighter than the mask, so each step takes (recordedSize >> shift) & 0xFF.
    for (int shift = 0; shift < 32; shift += 8) packed += static_cast<char>(recordedSize >> shift & 0xFF);
    return packed + stream;
}

TEST(PackedResources, UnpackExactlyOrRefuseDamage) {
    std::string program = "MZ";
    // The data starts with "MZ" and is mostly zero bytes, with every seventh byte set from i * 31
    // % 251. That makes it highly compressible and 200002 bytes long.
    for (int i = 0; i < 200000; ++i) program += static_cast<char>(i % 7 == 0 ? i * 31 % 251 : 0);
    const auto size = static_cast<std::uint32_t>(program.size());
    // Input that does not begin with the packed header comes back byte for byte, so resources
    // stored unpacked need no separate path.
    EXPECT_EQ(base::UnpackResource(program), program) << "a resource stored as it is";
    EXPECT_EQ(base::UnpackResource(Packed(program, size)), program);

    // Changing bit 0x40 of the middle byte damages the deflate stream, because the eight header
    // bytes lie far before it.
    std::string flipped = Packed(program, size);
    flipped[flipped.size() / 2] ^= 0x40;
    // Dropping the last four bytes removes the Adler-32 checksum that ends a zlib stream.
    std::string cut = Packed(program, size);
    cut.resize(cut.size() - 4);
    // Each entry must be refused. A recorded size one byte off in either direction counts as
    // damage even though the stream inflates cleanly, and a header with no stream after it is
    // refused as well.
    const struct {
        const char* damage;
        std::string stored;
    } damaged[] = {
        {"a byte changed", flipped},
        {"the end cut off", cut},
        {"a size too large", Packed(program, size + 1)},
        {"a size too small", Packed(program, size - 1)},
        {"the header alone", Packed(program, size).substr(0, 8)},
    };
    // A false result is the refusal; no partly unpacked data may come back.
    for (const auto& d : damaged) EXPECT_FALSE(base::UnpackResource(d.stored)) << d.damage;
}

// PICTURES_DIR comes from the build. If the file cannot be opened, the string is empty, and the
// size check in the test stops it.
std::string ReadPicture(const char* name) {
    std::ifstream in(std::string(PICTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PackedResources, TheWizardBitmapsDecodePixelForPixel) {
    for (const char* name : {"modern05.bmp", "modernsmall16.bmp", "modernsmall25.bmp"}) {
        const std::string file = ReadPicture(name);
        // The 54 bytes are the 14-byte BMP file header plus the 40-byte BITMAPINFOHEADER. These
        // files' pixels start right after them.
        ASSERT_GT(file.size(), 54u) << name;
        const auto pixels = controls::DecodeBitmapFile(file);
        ASSERT_TRUE(pixels) << name;
        // Bytes are read as unsigned char, so values above 0x7F do not sign-extend before they are
        // shifted.
        const auto at = [&](std::size_t offset) { return static_cast<std::uint32_t>(static_cast<unsigned char>(file[offset])); };
        // Width sits at offset 18 and height at offset 22. Only the two low bytes of each are
        // read, which is enough for these small pictures.
        const int width = static_cast<int>(at(18) | at(19) << 8), height = static_cast<int>(at(22) | at(23) << 8);
        ASSERT_EQ(pixels->width, width) << name;
        ASSERT_EQ(pixels->height, height) << name;
        // 24-bit rows are padded to a multiple of four bytes. For example, width 25 needs 75
        // bytes, and (75 + 3) / 4 * 4 = 78.
        const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The file stores rows bottom-up, so decoded row y comes from file row height - 1
                // - y.
                const std::size_t source = 54 + static_cast<std::size_t>(height - 1 - y) * stride + 3 * x;
                // BMP pixels are stored blue, green, red. The decoder is expected to give
                // 0xAARRGGBB with full alpha.
                const std::uint32_t expected = 0xFF000000u | at(source + 2) << 16 | at(source + 1) << 8 | at(source);
                // Mismatches are counted rather than asserted one by one, so a broken decode
                // reports one line per file.
                wrong += pixels->data[static_cast<std::size_t>(y) * width + x] != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << name;
        // A file one byte short of its pixel data must be refused, not decoded with a missing
        // byte.
        EXPECT_FALSE(controls::DecodeBitmapFile(file.substr(0, file.size() - 1))) << name << " cut short";
    }
}

}  // namespace
