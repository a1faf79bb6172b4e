#pragma once
// Comparing stretches of pixels: the screen against the last snapshot, a
// frame against the canvas on screen.
#include <cstddef>
#include <cstdint>

namespace image {

// First x in [from, to) where a[x] != b[x], or `to`.
int FirstDifference(const uint32_t* a, const uint32_t* b, int from, int to);

// Last x in [from, to) where a[x] != b[x], or from - 1.
int LastDifference(const uint32_t* a, const uint32_t* b, int from, int to);

// Whether a[0, count) and b[0, count) are equal.
bool SamePixels(const uint32_t* a, const uint32_t* b, size_t count);

// Whether the comparisons take 16-byte SSE2 steps of their own (where the
// processor has SSE2) or the C library's memcmp. Own steps are the default
// on Windows, whose C runtime compares 8 bytes a step (Wine's does); glibc's
// memcmp takes the widest vectors the processor has and is faster than
// them. Tests run both. Returns the setting before.
bool UseOwnVectorSteps(bool own);

}  // namespace image
