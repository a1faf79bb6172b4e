// BMP reader: any bytes are refused or decoded without a read past them;
// the header check agrees with the decoder, decoding into a picture that
// has storage gives the same pixels, and what decodes survives EncodeBmp.
#include <cstdint>
#include <vector>

#include "image/bmp.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy: a read one byte past the input is an error.
    const std::vector<uint8_t> bytes(data, data + size);
    image::BmpError info_error = image::BmpError::None, error = image::BmpError::None;
    const auto info = image::ReadBmpInfo(bytes.data(), bytes.size(), &info_error);
    const auto picture = image::DecodeBmp(bytes.data(), bytes.size(), &error);
    FUZZ_CHECK(info.has_value() == picture.has_value());
    FUZZ_CHECK(info_error == error);
    if (!picture) return 0;
    FUZZ_CHECK(picture->width == info->width && picture->height == info->height);
    FUZZ_CHECK(picture->pixels.size() == size_t(picture->width) * size_t(picture->height));
    for (uint32_t px : picture->pixels) FUZZ_CHECK(px >> 24 == 0xFF);

    image::Picture reused(picture->width + 1, picture->height, 0x12345678u);
    FUZZ_CHECK(image::DecodeBmp(bytes.data(), bytes.size(), reused));
    FUZZ_CHECK(reused.width == picture->width && reused.height == picture->height);
    FUZZ_CHECK(reused.pixels == picture->pixels);

    const std::vector<uint8_t> encoded = image::EncodeBmp(*picture);
    const auto back = image::DecodeBmp(encoded.data(), encoded.size());
    FUZZ_CHECK(back && back->pixels == picture->pixels);
    return 0;
}
