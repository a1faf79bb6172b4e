#pragma once
// JPEG in memory through libjpeg, for the native builds (the fake backend
// and the X11 one).
#include <optional>
#include <vector>

#include "image/picture.h"

namespace platform::posix {

std::optional<std::vector<uint8_t>> EncodeJpeg(const image::Picture& picture, bool grayscale, int quality);
std::optional<image::Picture> DecodeJpeg(const std::vector<uint8_t>& bytes);

}  // namespace platform::posix
