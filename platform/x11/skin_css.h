#pragma once
// A skin file (.she) as a GTK 3 style sheet, so that the native program's
// units look as the skin library paints them on Windows. Portable: no GTK
// types here, so the native tests check the text without a display.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace x11 {

// The style sheet for the skin, scoped to windows with the style class
// "tovrik"; nullopt when the bytes are not a valid skin file.
std::optional<std::string> SkinCss(const uint8_t* skin, size_t size);

}  // namespace x11
