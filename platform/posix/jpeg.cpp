/*
 * Converts between an image::Picture of packed RGB pixels and JPEG bytes in memory through
 * libjpeg, one scanline at a time through a reusable row buffer. Each function points libjpeg's
 * error_exit at OnError and sets its setjmp point before the first libjpeg call. Any failure then
 * jumps back, frees the codec and any buffer, and returns nullopt.
 */
#include "platform/posix/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform::posix {
namespace {

// libjpeg reports errors by calling error_exit; jump back instead of exiting.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// info->err points at err.base, the first member of ErrorManager, so the cast reaches the jump
// buffer.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Drops libjpeg's warning messages; only decoding installs it.
void Silence(j_common_ptr, int) {}

}  // namespace

std::optional<std::vector<uint8_t>> EncodeJpeg(const image::Picture& picture, bool grayscale, int quality) {
    if (picture.empty()) return std::nullopt;
    jpeg_compress_struct c{};
    ErrorManager err{};
    c.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // Three bytes per pixel suit both modes; grayscale fills only the first width bytes.
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
    // setjmp returns nonzero only when OnError jumps here. libjpeg may have allocated `out` by
    // then, hence the free.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(out);
        return std::nullopt;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &out_size);
    c.image_width = picture.width;
    c.image_height = picture.height;
    c.input_components = grayscale ? 1 : 3;
    c.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint32_t p = picture.at(x, y);
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
            uint8_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (grayscale) {
                // Weighted luma rounded to nearest: pure red 255 gives (76245 + 500) / 1000 = 76.
                row[x] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
            } else {
                row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied out because jpeg_mem_dest's buffer was allocated with malloc, and it is
    // freed right after.
    std::vector<uint8_t> bytes(out, out + out_size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

std::optional<image::Picture> DecodeJpeg(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return std::nullopt;
    jpeg_decompress_struct d{};
    ErrorManager err{};
    d.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = Silence;
    image::Picture picture;
    std::vector<uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return std::nullopt;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    // Asks for RGB output whatever the file holds, so every scanline has three bytes per pixel,
    // gray files included.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    picture = image::Picture(static_cast<int>(d.output_width), static_cast<int>(d.output_height));
    row.resize(static_cast<size_t>(d.output_width) * 3);
    while (d.output_scanline < d.output_height) {
        int y = static_cast<int>(d.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&d, rows, 1);
        for (int x = 0; x < picture.width; ++x) picture.at(x, y) = image::Rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return picture;
}

}  // namespace platform::posix
