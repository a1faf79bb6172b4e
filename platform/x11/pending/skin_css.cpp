// Stand-in while the skin's style sheet is being written: no skin file
// becomes a sheet, so the units keep the base style.
#include "platform/x11/skin_css.h"

namespace x11 {

std::optional<std::string> SkinCss(const uint8_t*, size_t) { return std::nullopt; }

}  // namespace x11
