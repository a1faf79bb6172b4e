#include "gif/lzw_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gif/color_distance.h"

// The distances a lossy code weighs come three at a time in vectors where
// the build has SSE2 (every x86-64); the portable form gives the same.
#if defined(__SSE2__)
#include <emmintrin.h>
#define TOVRIK_LZW_SSE2 1
#else
#define TOVRIK_LZW_SSE2 0
#endif

namespace gif {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kLastCode = (1u << kMaxCodeBits) - 1;

constexpr int kHashBits = 14;
constexpr uint32_t kHashMask = (1u << kHashBits) - 1;

// The first index from `from` on whose value is not `v`, or `count`:
// eight indices per step, as runs of the transparent index are long.
size_t RunEnd(const uint8_t* indices, size_t from, size_t count, uint8_t v) {
    const uint64_t all_v = 0x0101010101010101ull * v;
    size_t j = from;
    for (; j + 8 <= count; j += 8) {
        uint64_t word;
        std::memcpy(&word, indices + j, 8);
        const uint64_t diff = word ^ all_v;
        if (diff == 0) continue;
#if defined(__GNUC__)
        return j + size_t(__builtin_ctzll(diff) >> 3);  // the lowest byte comes first (x86)
#else
        break;
#endif
    }
    while (j < count && indices[j] == v) ++j;
    return j;
}

// The position of the lowest set bit of a non-zero word.
inline int LowestBit(uint64_t word) {
#if defined(__GNUC__)
    return __builtin_ctzll(word);
#else
    int n = 0;
    while (!(word & 1)) {
        word >>= 1;
        ++n;
    }
    return n;
#endif
}

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// A colour's channels, for ColorDistance to colours read from memory a
// byte per channel (0x??RRGGBB little-endian: blue first, as on x86):
// cheaper than taking each word apart again.
struct Channels {
    int r, g, b;
    explicit Channels(const uint32_t* colour) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(colour);
        r = bytes[2];
        g = bytes[1];
        b = bytes[0];
    }
    int DistanceTo(const uint32_t* colour) const {
        const Channels other(colour);
        return ChannelDistance(r - other.r, g - other.g, b - other.b);
    }
};

// ColorDistance from the pixel at `at` to the colour at `mapped`, and the
// larger of those to the pixels at `left` and `up` (`at` itself where it
// has no such neighbour).
struct Measured {
    int base, step;
};
#if TOVRIK_LZW_SSE2
// All three at once, as 16-bit channel differences.
inline Measured Measure(const uint32_t* at, const uint32_t* mapped, const uint32_t* left, const uint32_t* up) {
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i pixel = _mm_unpacklo_epi8(_mm_and_si128(_mm_set1_epi32(int(*at)), rgb), zero);
    const __m128i others = _mm_and_si128(_mm_setr_epi32(int(*mapped), int(*left), int(*up), int(*at)), rgb);
    const __m128i weights = _mm_setr_epi16(kWeightB, kWeightG, kWeightR, 0, kWeightB, kWeightG, kWeightR, 0);
    const __m128i d01 = _mm_sub_epi16(_mm_unpacklo_epi8(others, zero), pixel);
    const __m128i d23 = _mm_sub_epi16(_mm_unpackhi_epi8(others, zero), pixel);
    // Per colour two sums: blue and green, red.
    const __m128 s01 = _mm_castsi128_ps(_mm_madd_epi16(d01, _mm_mullo_epi16(d01, weights)));
    const __m128 s23 = _mm_castsi128_ps(_mm_madd_epi16(d23, _mm_mullo_epi16(d23, weights)));
    const __m128i sums = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(s01, s23, _MM_SHUFFLE(2, 0, 2, 0))),
                                       _mm_castps_si128(_mm_shuffle_ps(s01, s23, _MM_SHUFFLE(3, 1, 3, 1))));
    const int to_left = _mm_cvtsi128_si32(_mm_srli_si128(sums, 4));
    const int to_up = _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    return Measured{_mm_cvtsi128_si32(sums), std::max(to_left, to_up)};
}
#else
inline Measured Measure(const uint32_t* at, const uint32_t* mapped, const uint32_t* left, const uint32_t* up) {
    const Channels pixel(at);
    return Measured{pixel.DistanceTo(mapped), std::max(pixel.DistanceTo(left), pixel.DistanceTo(up))};
}
#endif

// Packs codes least significant bit first, 32 bits per store. The pending
// bits fit one 32-bit word (shifts of 64-bit words take several
// instructions in 32-bit builds): a code's bits past the word's end are
// shifted out, and taken again from the code once the word is stored.
class BitSink {
public:
    explicit BitSink(uint8_t* out, uint32_t acc = 0, int count = 0) : out_(out), acc_(acc), count_(count) {}
    // bits: at most 12, as codes are.
    void Put(uint32_t code, int bits) {
        acc_ |= code << count_;
        count_ += bits;
        if (count_ >= 32) {
            std::memcpy(out_, &acc_, 4);  // little-endian hosts only (x86)
            out_ += 4;
            count_ -= 32;
            acc_ = code >> (bits - count_);  // the bits that did not fit (none: code >> bits, 0)
        }
    }
    uint8_t* Flush() {
        while (count_ > 0) {
            *out_++ = uint8_t(acc_);
            acc_ >>= 8;
            count_ -= 8;
        }
        count_ = 0;
        return out_;
    }
    uint8_t* out() const { return out_; }
    uint32_t acc() const { return acc_; }
    int count() const { return count_; }

private:
    uint8_t* out_;
    uint32_t acc_ = 0;
    int count_ = 0;  // pending bits in acc_, under 32
};

}  // namespace

struct LzwWriter::Tables {
    // Codes for a root code followed by one index, at root << 8 | index
    // (0: none): dense, as short strings are the most frequent lookups.
    uint16_t root_next[256 * 256];
    // Longer strings: per code, the first string made from it as
    // code << 8 | index (0: none yet; emptied as the code is made), as
    // most codes get no second one; the others in open addressing, each
    // slot (prefix << 8 | index) << 12 | code (0: empty).
    uint32_t first[kLastCode + 1];
    uint32_t hash[size_t(1) << kHashBits];
    // The root entries and hash slots filled since the table was last
    // emptied, so that emptying it touches only those.
    uint16_t roots_used[kLastCode + 1];
    uint16_t slots_used[kLastCode + 1];
    uint32_t roots_count;
    uint32_t slots_count;
    // Per index v: the code of the longest string of v alone, and its length.
    uint16_t run_top[256];
    uint32_t run_len[256];
    // Lossy coding only: which indices follow each code in the table, so
    // that substitutes without a string are ruled out without a probe;
    // and the substitutes of each index as a set.
    uint64_t children[kLastCode + 1][4];
    uint64_t sub_mask[256][4];
};

void LzwWriter::FreeTables::operator()(Tables* tables) const { std::free(tables); }

int MinCodeSize(int colors) {
    int bits = 2;
    while (bits < 8 && (1 << bits) < colors) ++bits;
    return bits;
}

LzwWriter::LzwWriter() = default;

void LzwWriter::EmptyTable() {
    // Only the entries that were filled: far fewer than the tables hold.
    Tables& t = *tables_;
    for (uint32_t k = 0; k < t.roots_count; ++k) t.root_next[t.roots_used[k]] = 0;
    for (uint32_t k = 0; k < t.slots_count; ++k) t.hash[t.slots_used[k]] = 0;
    t.roots_count = t.slots_count = 0;
}

template <bool kLossy>
LzwWriter::Coded LzwWriter::Run(const uint8_t* indices, size_t count, int min_code_size, uint8_t* codes,
                                 const Substitutes* subs, const uint8_t* alternates, bool keep_full_table,
                                 FirstFill* fill) {
    Tables& t = *tables_;
    bool table_filled = false;
    const uint32_t clear = 1u << min_code_size;
    const uint32_t end = clear + 1;
    const bool resume = !kLossy && fill && !keep_full_table;
    BitSink bits = resume ? BitSink(codes + fill->bytes, fill->bits, fill->bit_count) : BitSink(codes);
    // Lossless coding that keeps a full table notes where it first filled
    // at the next string it begins (a run of strings breaks off there).
    bool filling = false;

    // Where string `cur` + `c` is or would go: an entry of root_next for a
    // root code; else the first string made from `cur`, which is the only
    // one for most codes; else a slot of hash (found, or the empty one
    // ending the probe).
    struct Place {
        uint32_t code;  // 0: not in the table
        uint32_t at;    // kInRoot | root index, kInFirst | cur, or hash slot
    };
    auto probe = [&t](uint32_t cur, uint32_t c) -> Place {
        const uint32_t key = (cur << 8) | c;
        uint32_t h = (key * 2654435761u) >> (32 - kHashBits);
        for (;;) {
            const uint32_t e = t.hash[h];
            if (e == 0) return Place{0, h};
            if ((e >> 12) == key) return Place{e & 0xFFFu, h};
            h = (h + 1) & kHashMask;
        }
    };
    auto find = [&](uint32_t cur, uint32_t c) -> Place {
        if (cur < clear) {
            const uint32_t at = (cur << 8) | c;
            return Place{t.root_next[at], kInRoot | at};
        }
        const uint32_t first = t.first[cur];
        if (first == 0) return Place{0, kInFirst | cur};
        if ((first & 0xFFu) == c) return Place{first >> 8, kInFirst | cur};
        return probe(cur, c);
    };

    if constexpr (kLossy) {
        lossy_ = Lossy{subs, subs->budget, subs->budget > 0 || subs->masking <= 0, subs->pixels, 0};
        std::fill_n(&t.children[0][0], size_t(clear) * 4, uint64_t(0));
        PrepareSubstitutes(*subs, clear);
    }
    int code_bits = min_code_size + 1;
    // The next code whose making widens codes or fills the table.
    uint32_t event = 1u << code_bits;
    uint32_t next_code = end + 1;
    // Runs: run_top[v] is the code of the longest string of v alone, of
    // run_len[v] pixels. Such strings only grow one pixel at a time, so
    // a run can be coded a whole string per step instead of a probe per pixel.
    auto reset_runs = [&] {
        for (uint32_t v = 0; v < clear; ++v) {
            t.run_top[v] = uint16_t(v);
            t.run_len[v] = 1;
        }
    };
    reset_runs();
    // A clear code and an empty table.
    bool full = false;
    auto restart = [&] {
        bits.Put(clear, code_bits);
        EmptyTable();
        if constexpr (kLossy) std::fill_n(&t.children[0][0], size_t(clear) * 4, uint64_t(0));
        reset_runs();
        code_bits = min_code_size + 1;
        event = 1u << code_bits;
        next_code = end + 1;
        full = false;
    };
    // Writes `cur` and adds `cur` + `c` as the next code at `at` while
    // the table has room.
    auto emit = [&](uint32_t cur, uint32_t c, uint32_t at) {
        bits.Put(cur, code_bits);
        if (!kLossy && full) return;  // lossy coding always clears a full table
        const uint32_t code = next_code++;
        if constexpr (kLossy) {
            t.children[cur][c >> 6] |= uint64_t(1) << (c & 63);
            uint64_t* kids = t.children[code];
            kids[0] = kids[1] = kids[2] = kids[3] = 0;
        }
        t.first[code] = 0;
        if (at & kInRoot) {
            t.root_next[at & kAtMask] = uint16_t(code);
            t.roots_used[t.roots_count++] = uint16_t(at);
        } else if (at & kInFirst) {
            t.first[at & kAtMask] = (code << 8) | c;
        } else {
            t.hash[at] = (((cur << 8) | c) << 12) | code;
            t.slots_used[t.slots_count++] = uint16_t(at);
        }
        if (t.run_top[c] == cur) {
            t.run_top[c] = uint16_t(code);
            ++t.run_len[c];
        }
        if (code == event) {
            if (code < kLastCode) {
                // The decoder learns each code one step later, so it widens
                // when it adds code - 1; widening here as code is added
                // matches that.
                ++code_bits;
                event = code_bits < kMaxCodeBits ? 1u << code_bits : kLastCode;
            } else {
                filling = !kLossy && fill && !table_filled;
                table_filled = true;
                if (keep_full_table) {
                    full = true;
                } else {
                    restart();
                }
            }
        }
    };

    // Without alternates every pixel is its own: one test fewer per string.
    if (!alternates) alternates = indices;
    auto note_fill = [&](const uint8_t* p, uint32_t cur) {
        *fill = FirstFill{size_t(bits.out() - codes), bits.acc(), bits.count(), code_bits, size_t(p - indices), cur};
        filling = false;
    };
    if (resume) {
        code_bits = fill->code_bits;
        restart();
    } else {
        bits.Put(clear, code_bits);
    }
    if (count > 0) {
        const uint8_t* const stop = indices + count;
        const uint8_t* p = indices + (resume ? fill->next : 1);  // the index that may extend the string
        uint32_t cur = resume ? fill->cur : indices[0];           // the code of the string so far
        while (p < stop) {
            if (!kLossy && filling) note_fill(p, cur);
            uint32_t c = *p;
            uint32_t at = 0;
            bool ends = false;
            if (cur < clear) {
                // A string of one pixel: the start of a run, or a root code.
                if (c == cur) {
                    // Whole strings of the run while it is longer than the
                    // longest one. Most runs are not: the pixel where that
                    // string would end tells.
                    const size_t i = size_t(p - indices);
                    const size_t longest = t.run_len[c];
                    if (i + longest - 1 < count && indices[i + longest - 1] == c) {
                        const size_t j = RunEnd(indices, i + 1, count, uint8_t(c));
                        size_t left = j - i + 1;  // pixels of the run, cur's included
                        if (left > longest) {
                            while (left > t.run_len[c]) {
                                const uint32_t top = t.run_top[c];
                                left -= t.run_len[c];
                                emit(top, c, find(top, c).at);
                                if (!kLossy && filling) break;  // taken up again from the top
                            }
                            // cur is now the run's pixel at j - left.
                            p = indices + (j - left + 1);
                            continue;
                        }
                    }
                }
                at = (cur << 8) | c;
                if (const uint32_t code = t.root_next[at]) {
                    cur = code;
                    if (++p == stop) break;
                    c = *p;
                } else {
                    at |= kInRoot;
                    ends = true;
                }
            }
            if (!ends) {
                // Follow the table while the string goes on: the step taken
                // for most pixels, so it keeps to a few registers.
                for (;;) {
                    const uint32_t first = t.first[cur];
                    if ((first & 0xFFu) == c && first != 0) {
                        cur = first >> 8;
                    } else if (first == 0) {
                        at = kInFirst | cur;
                        break;
                    } else {
                        const Place place = probe(cur, c);
                        if (place.code == 0) {
                            at = place.at;
                            break;
                        }
                        cur = place.code;
                    }
                    if (++p == stop) break;
                    c = *p;
                }
                if (p == stop) break;
            }
            // The string ends at p, unless an alternate or a substitute
            // carries it on.
            const size_t i = size_t(p - indices);
            const bool unchanged = alternates[i] != c;
            if (unchanged) {
                const uint32_t other = find(cur, alternates[i]).code;
                if (other) {
                    cur = other;
                    ++p;
                    continue;
                }
            }
            // The next lookup is of a root code: start loading its entry
            // while this string is finished.
            if (p + 1 < stop) Prefetch(&t.root_next[(c << 8) | p[1]]);
            // Unchanged pixels keep their colour: no lossy substitutes.
            // With masking, a substitute must fit in the budget: once it
            // is spent there is nothing left to weigh (lossy_.open).
            // A string whose code has no first string has none at all: no
            // substitute can carry it on.
            if (kLossy && !unchanged && !(at & kInFirst) && lossy_.open) {
                // Strings exist for few of c's substitutes; the pixel is
                // read only when one does (it is rarely in the cache).
                const uint64_t* kids = t.children[cur];
                const uint64_t* mask = t.sub_mask[c];
                if (((kids[0] & mask[0]) | (kids[1] & mask[1]) | (kids[2] & mask[2]) | (kids[3] & mask[3])) != 0) {
                    const int alt = Substitute(c, kids, i);
                    if (alt >= 0) {
                        cur = find(cur, uint32_t(alt)).code;  // one of kids: the string exists
                        ++p;
                        continue;
                    }
                }
            }
            emit(cur, c, at);
            cur = c;
            ++p;
        }
        if (!kLossy && filling) note_fill(p, cur);
        bits.Put(cur, code_bits);
        // The decoder adds one more code after reading the last one and may
        // widen before it reads the end code.
        if (next_code == (1u << code_bits) && code_bits < kMaxCodeBits) ++code_bits;
    }
    bits.Put(end, code_bits);
    EmptyTable();
    return Coded{size_t(bits.Flush() - codes), table_filled};
}

void LzwWriter::PrepareSubstitutes(const Substitutes& subs, uint32_t count) {
    Tables& t = *tables_;
    for (uint32_t v = 0; v < count; ++v) {
        uint64_t* mask = t.sub_mask[v];
        mask[0] = mask[1] = mask[2] = mask[3] = 0;
        for (int k = 0; k < subs.count[v]; ++k) mask[subs.list[v][k] >> 6] |= uint64_t(1) << (subs.list[v][k] & 63);
    }
}

int LzwWriter::Substitute(uint32_t c, const uint64_t kids[4], size_t i) {
    const Substitutes& subs = *lossy_.subs;
    while (i - lossy_.row_first >= size_t(subs.width)) {
        lossy_.row_first += size_t(subs.width);
        lossy_.row += subs.stride;
    }
    const uint32_t* at = lossy_.row + (i - lossy_.row_first);
    const uint32_t* left = i > lossy_.row_first ? at - 1 : at;
    const uint32_t* up = lossy_.row != subs.pixels ? at - subs.stride : at;
    const Measured measured = Measure(at, &subs.colors[c], left, up);
    const int base = measured.base;
    // No farther from the pixel than the tolerance, nor than the budget
    // allows (mostly it is far larger).
    const int64_t budget = lossy_.budget;
    int limit = subs.tolerance;
    if (budget < limit) limit = int(std::min<int64_t>(limit, base + std::max<int64_t>(budget, 0)));
    if (subs.masking > 0) {
        // Error hides in texture: no more than the step to a neighbour
        // allows, and none where the picture is smooth.
        if (limit <= base) return -1;
        const int64_t masked = int64_t(uint64_t(uint32_t(measured.step)) * uint32_t(subs.masking) / 100);
        if (masked <= base) return -1;
        if (masked < limit) limit = int(masked);
    }
    // The substitutes with a string after the current one. Mostly there is
    // a single one: then that one is weighed, without the list.
    const uint64_t* mask = tables_->sub_mask[c];
    const uint64_t hits[4] = {kids[0] & mask[0], kids[1] & mask[1], kids[2] & mask[2], kids[3] & mask[3]};
    int single = -1;
    for (int w = 0; w < 4; ++w) {
        if (hits[w] == 0) continue;
        if (single >= 0 || (hits[w] & (hits[w] - 1)) != 0) {
            single = -2;
            break;
        }
        single = w * 64 + LowestBit(hits[w]);
    }
    const Channels pixel(at);
    int best = single;
    int best_d = 0;
    if (single >= 0) {
        best_d = pixel.DistanceTo(&subs.colors[single]);
        if (best_d > limit) return -1;
    } else {
        // Distances are weighted Euclidean, so an entry farther than
        // sqrt(limit) + sqrt(base) from the mapped colour cannot be
        // within limit of the pixel; the list is sorted by that.
        const float reach = std::sqrt(float(limit)) + std::sqrt(float(base));
        const int max_gap = int(reach * reach) + 1;
        for (int k = 0;; ++k) {
            if (k == subs.count[c] || subs.gap[c][k] > max_gap) return -1;
            best = subs.list[c][k];
            if (!((hits[best >> 6] >> (best & 63)) & 1)) continue;  // no such string
            best_d = pixel.DistanceTo(&subs.colors[best]);
            if (best_d <= limit) break;
        }
    }
    lossy_.budget -= std::max(best_d - base, 0);
    lossy_.open = lossy_.budget > 0 || subs.masking <= 0;
    return best;
}

void LzwWriter::Encode(const uint8_t* indices, size_t count, int min_code_size, std::vector<uint8_t>& out,
                       const Substitutes* substitutes, const uint8_t* alternates) {
    min_code_size = std::clamp(min_code_size, 2, 8);
    // Zeroed on allocation: untouched parts cost nothing.
    if (!tables_) tables_.reset(static_cast<Tables*>(std::calloc(1, sizeof(Tables))));
    if (!tables_) throw std::bad_alloc();
    // Worst case: every index its own 12-bit code, plus clear codes.
    const size_t worst = (count + count / 2048 + 8) * 2 + 16;
    // Lossless images whose table fills are coded both ways: going on with
    // the full table pays where the rest repeats what it holds (text), and
    // clearing it where the content changes. Lossy coding needs a growing
    // table for its substitutes; one without budget (and with masking)
    // takes none, and is coded as the lossy coder would, cleared when full.
    const bool no_budget = substitutes && substitutes->budget <= 0 && substitutes->masking > 0;
    FirstFill fill;
    Coded coded =
        substitutes && !no_budget
            ? Run<true>(indices, count, min_code_size, codes_.Reserve(worst), substitutes, alternates, false)
            : Run<false>(indices, count, min_code_size, codes_.Reserve(worst), nullptr, alternates, !substitutes,
                         substitutes ? nullptr : &fill);
    if (!substitutes && coded.table_filled) {
        // The same codes up to the fill: only what follows is coded again.
        uint8_t* other = other_codes_.Reserve(worst);
        std::memcpy(other, codes_.data.get(), fill.bytes);
        const Coded cleared = Run<false>(indices, count, min_code_size, other, nullptr, alternates, false, &fill);
        if (cleared.bytes < coded.bytes) {
            std::swap(codes_, other_codes_);
            coded = cleared;
        }
    }
    const size_t total = coded.bytes;
    const uint8_t* const codes = codes_.data.get();

    out.push_back(uint8_t(min_code_size));
    out.reserve(out.size() + total + total / 255 + 2);
    for (size_t pos = 0; pos < total; pos += 255) {
        const size_t n = std::min<size_t>(255, total - pos);
        out.push_back(uint8_t(n));
        out.insert(out.end(), codes + pos, codes + pos + n);
    }
    out.push_back(0);
}

}  // namespace gif
