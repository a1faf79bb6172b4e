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
    // Marks a place as an index of the root table or of the first strings
    // rather than a slot of the hash.
    static constexpr uint32_t kInRoot = 0x80000000u;
    static constexpr uint32_t kInFirst = 0x40000000u;
    static constexpr uint32_t kAtMask = 0x3FFFFFFFu;

    // The string table, its bookkeeping and what lossy coding derives
    // from it; one block, so that the coding loop reaches every part from
    // one pointer. Between images every part of the string table is empty.
    struct Tables;
    struct FreeTables {
        void operator()(Tables* tables) const;
    };

    // Empties the string table.
    void EmptyTable();
    struct Coded {
        size_t bytes = 0;           // packed codes written
        bool table_filled = false;  // the code table filled up on the way
    };
    // Where lossless coding stood when its table first filled: the codes
    // up to the one that filled it (whole words, and the bits not yet
    // stored), and the string then begun. Up to there both ways of coding
    // a full table write the same, so the second starts from here.
    struct FirstFill {
        size_t bytes = 0;
        uint32_t bits = 0;
        int bit_count = 0;
        int code_bits = 0;
        size_t next = 0;  // the index that may extend the string
        uint32_t cur = 0;
    };
    // With keep_full_table, a full table is used on as it is (and, given
    // `fill`, where it first filled is kept there); else it is cleared at
    // once (given `fill`, coding starts from there: `codes` already holds
    // its bytes).
    template <bool kLossy>
    Coded Run(const uint8_t* indices, size_t count, int min_code_size, uint8_t* codes, const Substitutes* subs,
              const uint8_t* alternates, bool keep_full_table, FirstFill* fill = nullptr);
    // Fills the substitute sets for the indices below `count`.
    void PrepareSubstitutes(const Substitutes& subs, uint32_t count);
    // Lossy coding: the substitutes, the error they may still add (and
    // whether any substitute may still be taken), and the source row of
    // the pixels from index row_first on (moved forward only when a pixel
    // is needed: few are).
    struct Lossy {
        const Substitutes* subs = nullptr;
        int64_t budget = 0;
        bool open = false;
        const uint32_t* row = nullptr;
        size_t row_first = 0;
    };
    // The first of c's substitutes (in list order) among `kids` (the
    // indices with a string after the current one) that stays close
    // enough to source pixel i, or -1. Takes what it adds to the error
    // from the budget. Out of line: few string ends come this far.
    int Substitute(uint32_t c, const uint64_t kids[4], size_t i);

    std::unique_ptr<Tables, FreeTables> tables_;
    Lossy lossy_;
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
};

}  // namespace gif
