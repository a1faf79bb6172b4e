/*
 * Reads the first directory entry of an icon or cursor file and decodes the uncompressed DIB it
 * points to into a Picture. Colour comes from the XOR image and transparency from the AND mask.
 * Offsets and lengths are checked against the buffer and the entry's byte count before they are
 * read.
 */
#include "image/cursor.h"

#include "base/little_endian.h"

namespace image {

std::optional<CursorImage> DecodeCursor(const uint8_t* data, size_t size) {
    // 22 bytes hold the 6-byte directory header and one 16-byte entry.
    if (!data || size < 22) return std::nullopt;
    uint32_t type = base::ReadLe16(data + 2), count = base::ReadLe16(data + 4);
    if (base::ReadLe16(data) != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;
    const uint8_t* entry = data + 6;
    CursorImage out;
    // In a cursor (type 2), these two entry fields hold the hotspot.
    if (type == 2) {
        out.hotspot_x = static_cast<int>(base::ReadLe16(entry + 4));
        out.hotspot_y = static_cast<int>(base::ReadLe16(entry + 6));
    }
    uint32_t bytes = base::ReadLe32(entry + 8), offset = base::ReadLe32(entry + 12);
    // The offset is checked before the remainder so that the sum cannot wrap. The 40-byte minimum
    // covers every header field read next.
    if (offset > size || bytes > size - offset || bytes < 40) return std::nullopt;
    const uint8_t* dib = data + offset;
    uint32_t header = base::ReadLe32(dib);
    int32_t width = static_cast<int32_t>(base::ReadLe32(dib + 4));
    int32_t double_height = static_cast<int32_t>(base::ReadLe32(dib + 8));
    uint32_t bits = base::ReadLe16(dib + 14), compression = base::ReadLe32(dib + 16), used = base::ReadLe32(dib + 32);
    // The DIB height counts the colour image and the AND mask together, so it must be even; 512
    // allows a picture 256 pixels high.
    if (header < 40 || header > bytes || width <= 0 || width > 256 || double_height <= 0 ||
        double_height > 512 || double_height % 2 != 0 || compression != 0)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    int height = double_height / 2;
    // 24-bit and 32-bit images have no palette; the used count is ignored for them.
    uint32_t palette_entries = bits <= 8 ? (used ? used : (1u << bits)) : 0;
    if (palette_entries > 256) return std::nullopt;
    size_t colour_stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t need = header + palette_entries * 4 + colour_stride * height + mask_stride * height;
    if (need > bytes) return std::nullopt;
    const uint8_t* palette = dib + header;
    const uint8_t* colour = palette + palette_entries * 4;
    const uint8_t* mask = colour + colour_stride * height;

    out.picture = Picture(width, height, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* crow = colour + colour_stride * (height - 1 - y);
        const uint8_t* mrow = mask + mask_stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t bgr;
            if (bits <= 8) {
                uint32_t per_byte = 8 / bits;
                uint32_t shift = (per_byte - 1 - x % per_byte) * bits;
                uint32_t index = (crow[x / per_byte] >> shift) & ((1u << bits) - 1);
                // An index past a short palette rejects the whole file.
                if (index >= palette_entries) return std::nullopt;
                const uint8_t* c = palette + index * 4;
                bgr = c[0] | (c[1] << 8) | (c[2] << 16);
            } else {
                // 32-bit pixels use only B, G and R; the fourth byte is skipped.
                const uint8_t* c = crow + x * (bits / 8);
                bgr = c[0] | (c[1] << 8) | (c[2] << 16);
            }
            // A set mask bit, read most significant bit first, gives alpha 0 and keeps the colour.
            bool transparent = (mrow[x / 8] >> (7 - x % 8)) & 1;
            out.picture.at(x, y) = transparent ? bgr : (0xFF000000u | bgr);
        }
    }
    return out;
}

}  // namespace image
