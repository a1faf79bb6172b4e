// The pointer image: a 32 x 32 cursor file, 4 bits per pixel, hotspot (2, 4).
// Built once from the drawing below so that the picture and the bytes cannot
// drift apart: X black, o white, . transparent (colour 0 under a set mask bit).
#include <array>
#include <cstring>

#include "base/little_endian.h"
#include "resources/resources.h"

namespace resources {
namespace {

using base::StoreLe16;
using base::StoreLe32;

constexpr int kSize = 32;
constexpr int kFirstDrawnRow = 4;
constexpr const char* kArrow[] = {
    "..X..............", "..XX.............", "..XoX............", "..XooX...........",
    "..XoooX..........", "..XooooX.........", "..XoooooX........", "..XooooooX.......",
    "..XoooooooX......", "..XooooooooX.....", "..XoooooooooX....", "..XooooooooooX...",
    "..XoooooooooooX..", "..XooooooooooooX.", "..XoooooooXXXXXXX", "..XoooXoooX......",
    "..XooX.XoooX.....", "..XoX..XoooX.....", "..XX....XoooX....", "..X.....XoooX....",
    ".........XoooX...", ".........XoooX...", "..........XoooX..", "..........XoooX..",
    "...........XXX...",
};
constexpr int kDrawnRows = sizeof(kArrow) / sizeof(kArrow[0]);

// The standard 16-colour palette as B, G, R, reserved.
constexpr uint8_t kPalette[16][4] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0},   {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0}, {255, 255, 255, 0},
};

char PixelAt(int x, int y) {
    int row = y - kFirstDrawnRow;
    if (row < 0 || row >= kDrawnRows || x >= static_cast<int>(std::strlen(kArrow[row]))) return '.';
    return kArrow[row][x];
}

constexpr size_t kColourBytes = kSize * kSize / 2;  // 4 bits per pixel
constexpr size_t kMaskBytes = kSize * kSize / 8;    // 1 bit per pixel, rows of 4 bytes
constexpr size_t kImageBytes = 40 + 64 + kColourBytes + kMaskBytes;
constexpr size_t kFileBytes = 6 + 16 + kImageBytes;

std::array<uint8_t, kFileBytes> Build() {
    std::array<uint8_t, kFileBytes> file{};
    uint8_t* p = file.data();
    StoreLe16(p, 0), StoreLe16(p, 2), StoreLe16(p, 1);               // reserved, type cursor, one image
    *p++ = kSize, *p++ = kSize, *p++ = 0, *p++ = 0;                  // width, height, colours, reserved
    StoreLe16(p, 2), StoreLe16(p, 4);                                // hotspot x, y
    StoreLe32(p, kImageBytes), StoreLe32(p, 22);                     // data size, data offset
    StoreLe32(p, 40), StoreLe32(p, kSize), StoreLe32(p, 2 * kSize);  // header size, width, colour + mask height
    StoreLe16(p, 1), StoreLe16(p, 4);                                // planes, bits per pixel
    for (int i = 0; i < 6; ++i) StoreLe32(p, 0);                     // no compression, sizes, colours
    std::memcpy(p, kPalette, sizeof kPalette);
    p += sizeof kPalette;
    uint8_t* colour = p;
    uint8_t* mask = p + kColourBytes;
    for (int y = 0; y < kSize; ++y) {
        int stored_row = kSize - 1 - y;  // rows are stored bottom-up
        for (int x = 0; x < kSize; ++x) {
            char c = PixelAt(x, y);
            uint8_t index = c == 'o' ? 15 : 0;
            colour[stored_row * (kSize / 2) + x / 2] |= (x % 2 == 0) ? uint8_t(index << 4) : index;
            if (c == '.') mask[stored_row * (kSize / 8) + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return file;
}

}  // namespace

ByteBlock PointerImage() {
    static const std::array<uint8_t, kFileBytes> file = Build();
    return {file.data(), file.size()};
}

}  // namespace resources
