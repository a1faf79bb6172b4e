#include "gif/lzw_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gif/color_distance.h"

namespace gif {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kLastCode = (1u << kMaxCodeBits) - 1;

constexpr int kHashBits = 14;
constexpr uint32_t kHashMask = (1u << kHashBits) - 1;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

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

// Packs codes least significant bit first, many bits per store.
class BitSink {
public:
    explicit BitSink(uint8_t* out) : out_(out) {}
    void Put(uint32_t code, int bits) {
        acc_ |= uint64_t(code) << count_;
        count_ += bits;
        if (count_ >= 32) {
            const uint32_t low = uint32_t(acc_);
            std::memcpy(out_, &low, 4);  // little-endian hosts only (x86)
            out_ += 4;
            acc_ >>= 32;
            count_ -= 32;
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

private:
    uint8_t* out_;
    uint64_t acc_ = 0;
    int count_ = 0;
};

}  // namespace

int MinCodeSize(int colors) {
    int bits = 2;
    while (bits < 8 && (1 << bits) < colors) ++bits;
    return bits;
}

LzwWriter::LzwWriter() : first_(kLastCode + 1, 0), hash_(size_t(1) << kHashBits, kEmpty), placed_(kLastCode + 1, 0) {}

void LzwWriter::ForgetCodes(uint32_t first, uint32_t last) {
    // Only the entries the codes went to: far fewer than the tables hold.
    for (uint32_t code = first; code < last; ++code) {
        const uint32_t at = placed_[code];
        if (at & kInRoot) {
            root_next_[at & kAtMask] = 0;
        } else if (at & kInFirst) {
            first_[at & kAtMask] = 0;
        } else {
            hash_[at] = kEmpty;
        }
    }
}

template <bool kLossy>
LzwWriter::Coded LzwWriter::Run(const uint8_t* indices, size_t count, int min_code_size, uint8_t* codes,
                                 const Substitutes* subs, const uint8_t* alternates, bool keep_full_table) {
    bool table_filled = false;
    const uint32_t clear = 1u << min_code_size;
    const uint32_t end = clear + 1;
    const int root_bits = min_code_size;
    uint16_t* const root_next = root_next_.data();
    uint32_t* const first_string = first_.data();
    uint32_t* const hash = hash_.data();
    BitSink bits(codes);

    // Where string `cur` + `c` is or would go: an entry of root_next_ for a
    // root code; else the first string made from `cur`, which is the only
    // one for most codes; else a slot of hash_ (found, or the empty one
    // ending the probe).
    struct Place {
        uint32_t code;  // 0: not in the table
        uint32_t at;    // kInRoot | root index, kInFirst | cur, or hash slot
    };
    auto probe = [hash](uint32_t cur, uint32_t c) -> Place {
        const uint32_t key = (cur << 8) | c;
        uint32_t h = (key * 2654435761u) >> (32 - kHashBits);
        for (;;) {
            const uint32_t e = hash[h];
            if (e == kEmpty) return Place{0, h};
            if ((e >> 12) == key) return Place{e & 0xFFFu, h};
            h = (h + 1) & kHashMask;
        }
    };
    auto find = [&](uint32_t cur, uint32_t c) -> Place {
        if (cur < clear) {
            const uint32_t at = (cur << root_bits) | c;
            return Place{root_next[at], kInRoot | at};
        }
        const uint32_t first = first_string[cur];
        if (first == 0) return Place{0, kInFirst | cur};
        if ((first >> 16) == c) return Place{first & 0xFFFFu, kInFirst | cur};
        return probe(cur, c);
    };

    int64_t budget = kLossy ? subs->budget : 0;
    if constexpr (kLossy) {
        children_.resize(size_t(kLastCode + 1) * 4);
        std::fill_n(children_.begin(), size_t(clear) * 4, uint64_t(0));
        PrepareSubstitutes(*subs, clear);
    }
    int code_bits = min_code_size + 1;
    uint32_t next_code = end + 1;
    // Runs: run_top_[v] is the code of the longest string of v alone, of
    // run_len_[v] pixels. Such strings only grow one pixel at a time, so
    // a run can be coded a whole string per step instead of a probe per pixel.
    auto reset_runs = [&] {
        for (uint32_t v = 0; v < clear; ++v) {
            run_top_[v] = uint16_t(v);
            run_len_[v] = 1;
        }
    };
    reset_runs();
    // A clear code and an empty table.
    bool full = false;
    auto restart = [&] {
        bits.Put(clear, code_bits);
        ForgetCodes(end + 1, next_code);
        if constexpr (kLossy) std::fill_n(children_.begin(), size_t(clear) * 4, uint64_t(0));
        reset_runs();
        code_bits = min_code_size + 1;
        next_code = end + 1;
        full = false;
    };
    // Writes `cur` and adds `cur` + `c` as the next code at `at` while
    // the table has room.
    auto emit = [&](uint32_t cur, uint32_t c, uint32_t at) {
        bits.Put(cur, code_bits);
        if (full) return;
        const uint32_t code = next_code++;
        if constexpr (kLossy) {
            children_[size_t(cur) * 4 + (c >> 6)] |= uint64_t(1) << (c & 63);
            std::fill_n(&children_[size_t(code) * 4], 4, uint64_t(0));
        }
        if (at & kInRoot) {
            root_next[at & kAtMask] = uint16_t(code);
        } else if (at & kInFirst) {
            first_string[at & kAtMask] = (c << 16) | code;
        } else {
            hash[at] = (((cur << 8) | c) << 12) | code;
        }
        placed_[code] = at;
        if (run_top_[c] == cur) {
            run_top_[c] = uint16_t(code);
            ++run_len_[c];
        }
        // The decoder learns each code one step later, so it widens when
        // it adds code - 1; widening here as code is added matches that.
        if (code == (1u << code_bits) && code_bits < kMaxCodeBits) ++code_bits;
        if (code == kLastCode) {
            table_filled = true;
            if (keep_full_table) {
                full = true;
            } else {
                restart();
            }
        }
    };

    bits.Put(clear, code_bits);
    if (count > 0) {
        const uint8_t* const stop = indices + count;
        const uint8_t* p = indices + 1;  // the index that may extend the string
        uint32_t cur = indices[0];       // the code of the string so far
        // The source row of the pixels from index row_first on; moved
        // forward only when a pixel is needed.
        const uint32_t* row = kLossy ? subs->pixels : nullptr;
        size_t row_first = 0;
        auto pixel = [&](size_t i) {
            while (i - row_first >= size_t(subs->width)) {
                row_first += size_t(subs->width);
                row += subs->stride;
            }
            return Source{row + (i - row_first), i > row_first, row != subs->pixels};
        };
        while (p < stop) {
            // Follow the table while the string goes on: the step taken for
            // most pixels, so it keeps to a few registers.
            uint32_t c = *p;
            uint32_t at;
            bool run = false;
            for (;;) {
                uint32_t code;
                if (cur < clear) {
                    if (c == cur) {
                        run = true;
                        break;
                    }
                    at = (cur << root_bits) | c;
                    code = root_next[at];
                    if (code == 0) {
                        at |= kInRoot;
                        break;
                    }
                } else {
                    // An empty entry matches only index 0, with code 0.
                    const uint32_t first = first_string[cur];
                    if ((first >> 16) == c) {
                        code = first & 0xFFFFu;
                    } else if (first == 0) {
                        code = 0;
                    } else {
                        const Place place = probe(cur, c);
                        code = place.code;
                        at = place.at;
                        if (code == 0) break;
                    }
                    if (code == 0) {
                        at = kInFirst | cur;
                        break;
                    }
                }
                cur = code;
                if (++p == stop) break;
                c = *p;
            }
            if (p == stop) break;
            if (run) {
                // A run from a string of one pixel: whole strings of it
                // while the run is longer than the longest one. Most runs
                // are not: the pixel where that string would end tells.
                const size_t i = size_t(p - indices);
                const size_t longest = run_len_[c];
                if (i + longest - 1 < count && indices[i + longest - 1] == c) {
                    const size_t j = RunEnd(indices, i + 1, count, uint8_t(c));
                    size_t left = j - i + 1;  // pixels of the run, cur's included
                    if (left > longest) {
                        while (left > run_len_[c]) {
                            const uint32_t top = run_top_[c];
                            left -= run_len_[c];
                            emit(top, c, find(top, c).at);
                        }
                        // cur is now the run's pixel at j - left.
                        p = indices + (j - left + 1);
                        continue;
                    }
                }
                at = (cur << root_bits) | c;
                if (const uint32_t code = root_next[at]) {
                    cur = code;
                    ++p;
                    continue;
                }
                at |= kInRoot;
            }
            // The string ends at p, unless an alternate or a substitute
            // carries it on.
            const size_t i = size_t(p - indices);
            const bool unchanged = alternates && alternates[i] != c;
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
            if (p + 1 < stop) Prefetch(&root_next[(c << root_bits) | p[1]]);
            // Unchanged pixels keep their colour: no lossy substitutes.
            // With masking, a substitute must fit in the budget: once it
            // is spent there is nothing left to weigh.
            if (kLossy && !unchanged && (budget > 0 || subs->masking <= 0)) {
                // The pixel is read only when a substitute may do: it is
                // rarely in the cache.
                uint64_t hits[4];
                const uint32_t longer =
                    SubstitutesAfter(cur, c, hits) ? Substitute(*subs, cur, c, hits, pixel(i), budget, find) : 0;
                if (longer) {
                    cur = longer;
                    ++p;
                    continue;
                }
            }
            emit(cur, c, at);
            cur = c;
            ++p;
        }
        bits.Put(cur, code_bits);
        // The decoder adds one more code after reading the last one and may
        // widen before it reads the end code.
        if (next_code == (1u << code_bits) && code_bits < kMaxCodeBits) ++code_bits;
    }
    bits.Put(end, code_bits);
    ForgetCodes(end + 1, next_code);
    return Coded{size_t(bits.Flush() - codes), table_filled};
}

void LzwWriter::PrepareSubstitutes(const Substitutes& subs, uint32_t count) {
    for (uint32_t v = 0; v < count; ++v) {
        uint64_t* mask = sub_mask_[v];
        mask[0] = mask[1] = mask[2] = mask[3] = 0;
        // Backwards, so that an index listed twice keeps its first place.
        for (int k = subs.count[v] - 1; k >= 0; --k) {
            const uint8_t alt = subs.list[v][k];
            mask[alt >> 6] |= uint64_t(1) << (alt & 63);
            sub_rank_[v][alt] = uint8_t(k);
        }
    }
}

template <typename Find>
uint32_t LzwWriter::Substitute(const Substitutes& subs, uint32_t cur, uint32_t c, const uint64_t hits[4],
                               Source source, int64_t& budget, Find& find) const {
    const uint32_t pixel = *source.at;
    const int base = ColorDistance(pixel, subs.colors[c]);
    int64_t limit = std::min<int64_t>(subs.tolerance, base + std::max<int64_t>(budget, 0));
    if (subs.masking > 0) {
        // Error hides in texture: no more than the step to a neighbour
        // allows, and none where the picture is smooth.
        if (limit <= base) return 0;
        int step = 0;
        if (source.has_left) step = std::max(step, ColorDistance(pixel, source.at[-1]));
        if (source.has_up) step = std::max(step, ColorDistance(pixel, source.at[-subs.stride]));
        limit = std::min<int64_t>(limit, std::max<int64_t>(base, int64_t(step) * subs.masking / 100));
        if (limit <= base) return 0;
    }
    // Mostly a single substitute has a string after cur: then that one is
    // weighed, without the list.
    int single = -1;
    for (int w = 0; w < 4; ++w) {
        if (hits[w] == 0) continue;
        if (single >= 0 || (hits[w] & (hits[w] - 1)) != 0) {
            single = -2;
            break;
        }
        single = w * 64 + LowestBit(hits[w]);
    }
    uint32_t best = 0;
    int best_d = 0;
    if (single >= 0) {
        best = uint32_t(single);
        best_d = ColorDistance(pixel, subs.colors[best]);
        if (best_d > limit) return 0;
    } else {
        // Distances are weighted Euclidean, so an entry farther than
        // sqrt(limit) + sqrt(base) from the mapped colour cannot be
        // within limit of the pixel; the list is sorted by that.
        const float reach = std::sqrt(float(limit)) + std::sqrt(float(base));
        const int max_gap = int(reach * reach) + 1;
        for (int k = 0;; ++k) {
            if (k == subs.count[c] || subs.gap[c][k] > max_gap) return 0;
            best = subs.list[c][k];
            if (!((hits[best >> 6] >> (best & 63)) & 1)) continue;  // no such string
            best_d = ColorDistance(pixel, subs.colors[best]);
            if (best_d <= limit) break;
        }
    }
    budget -= std::max(best_d - base, 0);
    return find(cur, best).code;  // a member of hits: the string exists
}

void LzwWriter::Encode(const uint8_t* indices, size_t count, int min_code_size, std::vector<uint8_t>& out,
                       const Substitutes* substitutes, const uint8_t* alternates) {
    min_code_size = std::clamp(min_code_size, 2, 8);
    if (root_bits_ != min_code_size) {
        root_bits_ = min_code_size;
        root_next_.assign(size_t(1) << (2 * min_code_size), 0);
    }
    // Worst case: every index its own 12-bit code, plus clear codes.
    const size_t worst = (count + count / 2048 + 8) * 2 + 16;
    // Lossless images whose table fills are coded both ways: going on with
    // the full table pays where the rest repeats what it holds (text), and
    // clearing it where the content changes. Lossy coding needs a growing
    // table for its substitutes; one without budget (and with masking)
    // takes none, and is coded as the lossy coder would, cleared when full.
    const bool no_budget = substitutes && substitutes->budget <= 0 && substitutes->masking > 0;
    Coded coded =
        substitutes && !no_budget
            ? Run<true>(indices, count, min_code_size, codes_.Reserve(worst), substitutes, alternates, false)
            : Run<false>(indices, count, min_code_size, codes_.Reserve(worst), nullptr, alternates, !substitutes);
    if (!substitutes && coded.table_filled) {
        const Coded cleared =
            Run<false>(indices, count, min_code_size, other_codes_.Reserve(worst), nullptr, alternates, false);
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
