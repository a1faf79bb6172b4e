#include "gif/lzw_writer.h"

#include <algorithm>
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
                      const Substitutes* subs) {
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
    int code_bits = min_code_size + 1;
    uint32_t next_code = end + 1;
    bits.Put(clear, code_bits);
    if (count > 0) {
        uint32_t cur = indices[0];
        // The source pixel of index i, kept up to date row by row.
        const uint32_t* row = kLossy ? subs->pixels : nullptr;
        int col = 0;
        for (size_t i = 1; i < count; ++i) {
            if constexpr (kLossy) {
                if (++col == subs->width) {
                    col = 0;
                    row += subs->stride;
                }
            }
            const uint32_t c = indices[i];
            uint32_t* slot;
            uint32_t found = find(cur, c, slot);
            if (found) {
                cur = found;
                continue;
            }
            if constexpr (kLossy) {
                uint32_t* unused;
                // The colour test first: it is cheaper than a table probe.
                const uint32_t pixel = row[col];
                const int base = Substitutes::Distance(pixel, subs->colors[c]);
                for (int k = 0; k < subs->count[c]; ++k) {
                    const uint8_t alt = subs->list[c][k];
                    const int d = Substitutes::Distance(pixel, subs->colors[alt]);
                    if (d > subs->tolerance || d - base > budget) continue;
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
            bits.Put(cur, code_bits);
            const uint32_t code = next_code++;
            if (slot) {
                *slot = (((cur << 8) | c) << 12) | code;
            } else {
                root_next_[(cur << min_code_size) | c] = uint16_t(code);
            }
            // The decoder learns each code one step later, so it widens when
            // it adds code - 1; widening here as code is added matches that.
            if (code == (1u << code_bits) && code_bits < kMaxCodeBits) ++code_bits;
            if (code == kLastCode) {
                bits.Put(clear, code_bits);
                ResetTable();
                code_bits = min_code_size + 1;
                next_code = end + 1;
            }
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
                       const Substitutes* substitutes) {
    min_code_size = std::clamp(min_code_size, 2, 8);
    if (root_bits_ != min_code_size) {
        root_bits_ = min_code_size;
        root_next_.assign(size_t(1) << (2 * min_code_size), 0);
    }
    ResetTable();
    // Worst case: every index its own 12-bit code, plus clear codes.
    std::vector<uint8_t> codes((count + count / 2048 + 8) * 2 + 16);
    const size_t total = substitutes ? Run<true>(indices, count, min_code_size, codes.data(), substitutes)
                                     : Run<false>(indices, count, min_code_size, codes.data(), nullptr);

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
