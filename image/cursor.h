#pragma once
// Windows cursor (.cur) and icon files: the first image, decoded with its
// AND mask. Transparent pixels get alpha 0, all others alpha 255.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "image/picture.h"

namespace image {

struct CursorImage {
    Picture picture;
    int hotspot_x = 0;
    int hotspot_y = 0;
};

// nullopt for anything malformed; never reads past `size`.
std::optional<CursorImage> DecodeCursor(const uint8_t* data, size_t size);

}  // namespace image
