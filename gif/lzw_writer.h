#pragma once
// GIF LZW compression of one image's colour indices.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gif {

// Smallest LZW minimum code size (2..8) that holds indices below `colors`.
int MinCodeSize(int colors);

// Appends the image data of a GIF table-based image: the minimum code size
// byte, the compressed codes in sub-blocks of at most 255 bytes, and the
// block terminator. Every index must be below 1 << min_code_size.
// Indices that may stand in for an index in lossy encoding: for each index
// up to kMax others, nearest first.
struct Substitutes {
    static constexpr int kMax = 16;
    uint8_t count[256] = {};
    uint8_t list[256][kMax] = {};
    int gap[256][kMax] = {};  // ColorDistance from the index's colour, ascending
    // A substitute is taken only if its colour is within `tolerance` (in
    // ColorDistance) of the pixel's own (rows of `width` pixels, `stride`
    // apart), and only while the error it adds over the mapped colour fits
    // in `budget`.
    const uint32_t* pixels = nullptr;
    int width = 1, stride = 1;
    const uint32_t* colors = nullptr;
    int tolerance = 0;
    int64_t budget = 0;
    // When above 0, a pixel's substitute may also be no farther from it
    // than this percentage of the larger distance to its left or upper
    // neighbour.
    int masking = 0;
};

class LzwWriter {
public:
    LzwWriter();
    // With `substitutes`, an index that would end the current string is
    // replaced by one of its substitutes when that lets the string go on:
    // fewer, longer codes for a small colour error.
    // With `alternates` (one per index), alternates[i] shows pixel i as
    // well as indices[i] does (an unchanged pixel: transparent or its own
    // colour); it is taken free of charge when that lets the string go on.
    void Encode(const uint8_t* indices, size_t count, int min_code_size, std::vector<uint8_t>& out,
                const Substitutes* substitutes = nullptr, const uint8_t* alternates = nullptr);

private:
    // Marks a place as an index of root_next_ or first_ rather than a slot of hash_.
    static constexpr uint32_t kInRoot = 0x80000000u;
    static constexpr uint32_t kInFirst = 0x40000000u;
    static constexpr uint32_t kAtMask = 0x3FFFFFFFu;

    // Empties the table entries of codes [first, last).
    void ForgetCodes(uint32_t first, uint32_t last);
    struct Coded {
        size_t bytes = 0;           // packed codes written
        bool table_filled = false;  // the code table filled up on the way
    };
    // With keep_full_table, a full table is used on as it is; else it is
    // cleared at once.
    template <bool kLossy>
    Coded Run(const uint8_t* indices, size_t count, int min_code_size, uint8_t* codes, const Substitutes* subs,
              const uint8_t* alternates, bool keep_full_table);
    // Fills sub_mask_ for the indices below `count`.
    void PrepareSubstitutes(const Substitutes& subs, uint32_t count);
    // The substitutes of c that follow `cur` in the table; strings exist
    // for few of them, and when for none there is nothing to weigh.
    bool SubstitutesAfter(uint32_t cur, uint32_t c, uint64_t hits[4]) const {
        const uint64_t* kids = &children_[size_t(cur) * 4];
        const uint64_t* mask = sub_mask_[c];
        hits[0] = kids[0] & mask[0];
        hits[1] = kids[1] & mask[1];
        hits[2] = kids[2] & mask[2];
        hits[3] = kids[3] & mask[3];
        return (hits[0] | hits[1] | hits[2] | hits[3]) != 0;
    }
    // A source pixel, and whether it has neighbours to its left and above.
    struct Source {
        const uint32_t* at;
        bool has_left, has_up;
    };
    // A code for `cur` followed by the first of c's substitutes in `hits`
    // (in list order) that stays close enough to the source pixel, or 0.
    // Takes what it adds to the error from `budget`.
    template <typename Find>
    __attribute__((noinline)) uint32_t Substitute(const Substitutes& subs, uint32_t cur, uint32_t c, const uint64_t hits[4], Source source,
                        int64_t& budget, Find& find) const;

    int root_bits_ = 0;
    // Codes for a root code followed by one index: dense, as short strings
    // are the most frequent lookups.
    std::vector<uint16_t> root_next_;
    // Longer strings: per code, the first string made from it as
    // index << 16 | code (0: none yet), as most codes get no second one;
    // the others in open addressing, each slot (prefix << 8 | index) << 12 | code.
    std::vector<uint32_t> first_;
    std::vector<uint32_t> hash_;
    // Where each code went (kInRoot | index, kInFirst | prefix, or slot),
    // so that a new table empties only what was used. Between images all
    // three tables are empty.
    std::vector<uint32_t> placed_;
    // Lossy coding only: which indices follow each code in the table, so
    // that substitutes without a string are ruled out without a probe.
    std::vector<uint64_t> children_;
    // Lossy coding only: the substitutes of each index as a set, and the
    // place of each in its list (read only for members of the set).
    uint64_t sub_mask_[256][4] = {};
    uint8_t sub_rank_[256][256] = {};
    // Packed codes before they are cut into sub-blocks. Left uninitialised:
    // only the bytes written are ever touched.
    struct CodeBuffer {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        uint8_t* Reserve(size_t n) {
            if (size < n) {
                data.reset(new uint8_t[n]);
                size = n;
            }
            return data.get();
        }
    };
    CodeBuffer codes_;
    CodeBuffer other_codes_;  // the other way of coding a full table
    // Per index v: the code of the longest string of v alone, and its length.
    uint16_t run_top_[256] = {};
    uint32_t run_len_[256] = {};
};

}  // namespace gif
