#include "image/bgr_row.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define TOVRIK_BGR_SSSE3 1
#endif

namespace image {
namespace {

// Four-byte loads (B, G, R and the next pixel's first byte, little-endian);
// the row's last pixel is read bytewise so that nothing past it is touched.
void ConvertScalar(const uint8_t* bgr, int count, uint32_t* out) {
    int x = 0;
    for (; x + 1 < count; ++x) {
        uint32_t v;
        std::memcpy(&v, bgr + 3 * size_t(x), 4);
        out[x] = v | 0xFF000000u;
    }
    for (; x < count; ++x)
        out[x] = 0xFF000000u | uint32_t(bgr[3 * x + 2]) << 16 | uint32_t(bgr[3 * x + 1]) << 8 | bgr[3 * x];
}

#if TOVRIK_BGR_SSSE3
// Sixteen pixels per step: three 16-byte loads hold exactly their 48
// bytes, and one byte shuffle spreads each group of four into 32-bit lanes.
__attribute__((target("ssse3"))) int ConvertBlocks(const uint8_t* bgr, int count, uint32_t* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const uint8_t* in = bgr + 3 * size_t(x);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i groups[4] = {a, _mm_alignr_epi8(b, a, 12), _mm_alignr_epi8(c, b, 8), _mm_srli_si128(c, 4)};
        for (int g = 0; g < 4; ++g)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * g),
                             _mm_or_si128(_mm_shuffle_epi8(groups[g], spread), opaque));
    }
    return x;
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

}  // namespace

void BgrRowToPixels(const uint8_t* bgr, int count, uint32_t* out) {
    int done = 0;
#if TOVRIK_BGR_SSSE3
    if (HasSsse3()) done = ConvertBlocks(bgr, count, out);
#endif
    ConvertScalar(bgr + 3 * size_t(done), count - done, out + done);
}

}  // namespace image
