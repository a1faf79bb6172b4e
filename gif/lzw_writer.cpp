#include "gif/lzw_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gif {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kLastCode = (1u << kMaxCodeBits) - 1;
constexpr int kHashBits = 14;
constexpr uint32_t kHashMask = (1u << kHashBits) - 1;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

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

LzwWriter::LzwWriter() : hash_(size_t(1) << kHashBits, kEmpty) {}

void LzwWriter::ResetTable() {
    std::fill(root_next_.begin(), root_next_.end(), uint16_t(0));
    std::fill(hash_.begin(), hash_.end(), kEmpty);
}

template <bool kLossy>
size_t LzwWriter::Run(const uint8_t* indices, size_t count, int min_code_size, uint8_t* codes,
                      const Substitutes* subs, const uint8_t* alternates) {
    const uint32_t clear = 1u << min_code_size;
    const uint32_t end = clear + 1;
    BitSink bits(codes);

    // Code of string `cur` followed by `c`, or 0; `slot` gets where a new
    // longer string would go.
    auto find = [&](uint32_t cur, uint32_t c, uint32_t*& slot) -> uint32_t {
        slot = nullptr;
        if (cur < clear) return root_next_[(cur << min_code_size) | c];
        const uint32_t key = (cur << 8) | c;
        uint32_t h = (key * 2654435761u) >> (32 - kHashBits);
        for (;;) {
            const uint32_t e = hash_[h];
            if (e == kEmpty) {
                slot = &hash_[h];
                return 0;
            }
            if ((e >> 12) == key) return e & 0xFFFu;
            h = (h + 1) & kHashMask;
        }
    };

    int64_t budget = kLossy ? subs->budget : 0;
    if constexpr (kLossy) {
        children_.resize(size_t(kLastCode + 1) * 4);
        std::fill_n(children_.begin(), size_t(clear) * 4, uint64_t(0));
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
    // Writes `cur` and adds `cur` + `c` as the next code.
    auto emit = [&](uint32_t cur, uint32_t c, uint32_t* slot) {
        bits.Put(cur, code_bits);
        const uint32_t code = next_code++;
        if constexpr (kLossy) {
            children_[size_t(cur) * 4 + (c >> 6)] |= uint64_t(1) << (c & 63);
            std::fill_n(&children_[size_t(code) * 4], 4, uint64_t(0));
        }
        if (slot) {
            *slot = (((cur << 8) | c) << 12) | code;
        } else {
            root_next_[(cur << min_code_size) | c] = uint16_t(code);
        }
        if (run_top_[c] == cur) {
            run_top_[c] = uint16_t(code);
            ++run_len_[c];
        }
        // The decoder learns each code one step later, so it widens when
        // it adds code - 1; widening here as code is added matches that.
        if (code == (1u << code_bits) && code_bits < kMaxCodeBits) ++code_bits;
        if (code == kLastCode) {
            bits.Put(clear, code_bits);
            ResetTable();
            if constexpr (kLossy) std::fill_n(children_.begin(), size_t(clear) * 4, uint64_t(0));
            reset_runs();
            code_bits = min_code_size + 1;
            next_code = end + 1;
        }
    };

    bits.Put(clear, code_bits);
    if (count > 0) {
        uint32_t cur = indices[0];
        // The source pixel of index i, kept up to date row by row.
        const uint32_t* row = kLossy ? subs->pixels : nullptr;
        int col = 0;
        for (size_t i = 1; i < count; ++i) {
            const uint32_t c = indices[i];
            if (c == cur) {
                // A run from a string of one pixel: whole strings of it
                // while the run is longer than the longest one.
                size_t j = i + 1;
                while (j < count && indices[j] == c) ++j;
                size_t left = j - i + 1;  // pixels of the run, cur's included
                if (left > run_len_[c]) {
                    while (left > run_len_[c]) {
                        const uint32_t top = run_top_[c];
                        left -= run_len_[c];
                        uint32_t* slot;
                        find(top, c, slot);
                        emit(top, c, slot);
                    }
                    // cur is now the run's pixel at j - left.
                    const size_t next = j - left + 1;
                    if constexpr (kLossy) {
                        const size_t step = next - i;
                        const size_t pos = size_t(col) + step;
                        row += (pos / size_t(subs->width)) * size_t(subs->stride);
                        col = int(pos % size_t(subs->width));
                    }
                    i = next - 1;  // the loop's ++i moves to `next`
                    if (i + 1 >= count) break;
                    continue;
                }
            }
            if constexpr (kLossy) {
                if (++col == subs->width) {
                    col = 0;
                    row += subs->stride;
                }
            }
            uint32_t* slot;
            uint32_t found = find(cur, c, slot);
            if (found) {
                cur = found;
                continue;
            }
            if (alternates && alternates[i] != c) {
                uint32_t* unused;
                found = find(cur, alternates[i], unused);
                if (found) {
                    cur = found;
                    continue;
                }
            }
            // Unchanged pixels keep their colour: no lossy substitutes.
            if (kLossy && !(alternates && alternates[i] != c)) {
                uint32_t* unused;
                // The colour test first: it is cheaper than a table probe.
                const uint32_t pixel = row[col];
                const int base = Substitutes::Distance(pixel, subs->colors[c]);
                const int64_t limit = std::min<int64_t>(subs->tolerance, base + std::max<int64_t>(budget, 0));
                // Distances are weighted Euclidean, so an entry farther than
                // sqrt(limit) + sqrt(base) from the mapped colour cannot be
                // within limit of the pixel; the list is sorted by that.
                const float reach = std::sqrt(float(limit)) + std::sqrt(float(base));
                const int max_gap = int(reach * reach) + 1;
                const uint64_t* kids = &children_[size_t(cur) * 4];
                for (int k = 0; k < subs->count[c] && subs->gap[c][k] <= max_gap; ++k) {
                    const uint8_t alt = subs->list[c][k];
                    if (!((kids[alt >> 6] >> (alt & 63)) & 1)) continue;  // no such string: no probe
                    const int d = Substitutes::Distance(pixel, subs->colors[alt]);
                    if (d > limit) continue;
                    found = find(cur, alt, unused);
                    if (found) {
                        budget -= std::max(d - base, 0);
                        break;
                    }
                }
                if (found) {
                    cur = found;
                    continue;
                }
            }
            emit(cur, c, slot);
            cur = c;
        }
        bits.Put(cur, code_bits);
        // The decoder adds one more code after reading the last one and may
        // widen before it reads the end code.
        if (next_code == (1u << code_bits) && code_bits < kMaxCodeBits) ++code_bits;
    }
    bits.Put(end, code_bits);
    return size_t(bits.Flush() - codes);
}

void LzwWriter::Encode(const uint8_t* indices, size_t count, int min_code_size, std::vector<uint8_t>& out,
                       const Substitutes* substitutes, const uint8_t* alternates) {
    min_code_size = std::clamp(min_code_size, 2, 8);
    if (root_bits_ != min_code_size) {
        root_bits_ = min_code_size;
        root_next_.assign(size_t(1) << (2 * min_code_size), 0);
    }
    ResetTable();
    // Worst case: every index its own 12-bit code, plus clear codes.
    std::vector<uint8_t> codes((count + count / 2048 + 8) * 2 + 16);
    const size_t total = substitutes
                             ? Run<true>(indices, count, min_code_size, codes.data(), substitutes, alternates)
                             : Run<false>(indices, count, min_code_size, codes.data(), nullptr, alternates);

    out.push_back(uint8_t(min_code_size));
    out.reserve(out.size() + total + total / 255 + 2);
    for (size_t pos = 0; pos < total; pos += 255) {
        const size_t n = std::min<size_t>(255, total - pos);
        out.push_back(uint8_t(n));
        out.insert(out.end(), codes.begin() + pos, codes.begin() + pos + n);
    }
    out.push_back(0);
}

}  // namespace gif
