#pragma once
// Byte arrays written at build time by cmake/embed.cmake.
#include "resources/resources.h"

namespace resources::embedded {

extern const ByteBlock skins[];
extern const size_t skins_count;

#ifdef TOVRIK_EMBED_SKIN_LIBRARY
extern const ByteBlock skin_library[];
extern const size_t skin_library_count;
#endif

}  // namespace resources::embedded
