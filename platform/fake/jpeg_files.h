#pragma once
// JPEG through libjpeg, for the native build.
#include <optional>
#include <vector>

#include "image/picture.h"

namespace fake {

std::optional<std::vector<uint8_t>> EncodeJpeg(const image::Picture& picture, bool grayscale, int quality);
std::optional<image::Picture> DecodeJpeg(const std::vector<uint8_t>& bytes);

}  // namespace fake
