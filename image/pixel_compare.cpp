#include "image/pixel_compare.h"

#include <atomic>
#include <cstring>

#include "base/sse2.h"

namespace image {
namespace {

// Pixels per memcmp: the C library compares blocks far faster than a loop
// of pixels, and only a block that differs is looked into.
constexpr int kBlock = 32;

#if defined(_WIN32)
std::atomic<bool> own_steps{true};
#else
std::atomic<bool> own_steps{false};
#endif

#if TOVRIK_HAVE_SSE2
TOVRIK_SSE2 inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Whether the eight pixels at a and b are equal.
TOVRIK_SSE2 inline bool SameEight(const uint32_t* a, const uint32_t* b) {
    const __m128i low = _mm_cmpeq_epi32(Load(a), Load(b));
    const __m128i high = _mm_cmpeq_epi32(Load(a + 4), Load(b + 4));
    return _mm_movemask_epi8(_mm_and_si128(low, high)) == 0xFFFF;
}

// The first x from `from` on, before `to`, where eight pixels from x differ
// (x + 8 <= to), or the x where fewer than eight are left.
TOVRIK_SSE2 int SkipEqualEights(const uint32_t* a, const uint32_t* b, int x, int to) {
    while (to - x >= 8 && SameEight(a + x, b + x)) x += 8;
    return x;
}

TOVRIK_SSE2 bool SameBySse2(const uint32_t* a, const uint32_t* b, size_t count) {
    size_t i = 0;
    for (; count - i >= 16; i += 16) {
        const __m128i e = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(Load(a + i), Load(b + i)),
                                                      _mm_cmpeq_epi32(Load(a + i + 4), Load(b + i + 4))),
                                        _mm_and_si128(_mm_cmpeq_epi32(Load(a + i + 8), Load(b + i + 8)),
                                                      _mm_cmpeq_epi32(Load(a + i + 12), Load(b + i + 12))));
        if (_mm_movemask_epi8(e) != 0xFFFF) return false;
    }
    for (; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
#endif

// Whether to take the SSE2 steps above.
bool OwnSteps() {
#if TOVRIK_HAVE_SSE2
    return own_steps.load(std::memory_order_relaxed) && base::Sse2();
#else
    return false;
#endif
}

}  // namespace

bool UseOwnVectorSteps(bool own) { return own_steps.exchange(own, std::memory_order_relaxed); }

int FirstDifference(const uint32_t* a, const uint32_t* b, int from, int to) {
    int x = from;
#if TOVRIK_HAVE_SSE2
    if (OwnSteps()) {
        x = SkipEqualEights(a, b, x, to);
    } else
#endif
    {
        while (to - x >= kBlock && std::memcmp(a + x, b + x, kBlock * 4) == 0) x += kBlock;
    }
    while (x < to && a[x] == b[x]) ++x;
    return x;
}

// Rarer than FirstDifference (the right edge of a changed rectangle): by
// blocks through SamePixels.
int LastDifference(const uint32_t* a, const uint32_t* b, int from, int to) {
    const int step = OwnSteps() ? 16 : kBlock;
    int x = to;
    while (x - from >= step && SamePixels(a + x - step, b + x - step, size_t(step))) x -= step;
    while (x > from && a[x - 1] == b[x - 1]) --x;
    return x - 1;
}

bool SamePixels(const uint32_t* a, const uint32_t* b, size_t count) {
#if TOVRIK_HAVE_SSE2
    if (OwnSteps()) return SameBySse2(a, b, count);
#endif
    return count == 0 || std::memcmp(a, b, count * sizeof(uint32_t)) == 0;
}

}  // namespace image
