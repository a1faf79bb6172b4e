#pragma once
// Colour reduction for areas with more colours than a GIF palette holds:
// median cut over the exact colours (or an 18-bit histogram when there are
// thousands), refined by k-means rounds, in RGB with the three channels
// weighed alike (as PSNR and SSIM over R, G and B do). No dithering: screen
// content is mostly flat and dither noise costs bytes and shimmers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif/color_distance.h"

namespace gif {

class Quantizer {
public:
    static constexpr int kRankBits = 10;  // search keys: distance (under 2^20) << 10 | rank (under 1024)
    Quantizer();
    // Starts counting the colours of a new image; call before Add.
    void Clear();
    void Add(uint32_t color) { AddRun(color, 1); }
    // Adds `count` (at least 1) pixels of one colour: what `count` calls of Add do.
    void AddRun(uint32_t color, uint32_t count) {
        if (!exact_overflow_ && AddExact(color | 0xFF000000u, count)) return;
        AddBin(color, count);
    }
    // AddRun once photo_like(): exact colours are no longer tracked.
    void AddPhotoRun(uint32_t color, uint32_t count) { AddBin(color, count); }
    // Up to max_colors opaque colours (0xFFRRGGBB) for what was added.
    const std::vector<uint32_t>& Build(int max_colors);
    const std::vector<uint32_t>& palette() const { return palette_; }
    // Index in the last built palette of the colour nearest to `color`.
    // `hint`, an index likely to be the answer (or -1), only saves time.
    uint8_t Map(uint32_t color, int hint = -1) { return built_photo_ ? MapCell(color, hint) : MapExact(color, hint); }
    // More distinct colours were added than are tracked exactly: photo-like
    // content rather than drawn UI.
    bool photo_like() const { return exact_overflow_; }
    // The widest vector form the nearest-colour search may take, in entries
    // per step (4 or 8; the default 8 where the processor has it), or 1 for
    // the walk of builds without vectors. Every width picks the same
    // entries, ties included; tests run each.
    static void LimitSearchLanes(int lanes);
    // Entries per step the searches of the last built palette take.
    int lanes_per_step() const { return search_.lanes; }
    // ColorDistance between a colour and a palette entry.
    int Distance(uint32_t color, int index) const { return ColorDistance(color, palette_[size_t(index)]); }

    // Map, and the distance of the colour to the entry, for the pixels of a
    // photo-like image (photo_like() after Build), with the tables they
    // read held in locals: a loop that stores bytes would otherwise load
    // those members again after every store, as a byte store may alias any
    // of them. Valid until the next Clear or Build.
    class PhotoLookup {
    public:
        struct Mapped {
            uint8_t index;
            int distance;  // ColorDistance(color, palette entry)
        };
        explicit PhotoLookup(Quantizer& q) : quantizer_(&q), cache_(q.cache_.data()), slot_part_(q.slot_part_) {}
        Mapped Map(uint32_t color, int hint) const {
            const uint32_t rgb = color & 0xFFFFFFu;
            uint64_t entry = cache_[CacheSlot(slot_part_, rgb)];
            if ((uint32_t(entry) >> 8) != rgb) entry = quantizer_->MapNew(rgb, hint);
            return Mapped{uint8_t(entry), int(entry >> 32)};
        }

    private:
        Quantizer* quantizer_;
        const uint64_t* cache_;
        const uint32_t (*slot_part_)[256];
    };

private:
    // A histogram cell's pixel count and channel sums. The sums of a cell
    // of under kNarrowCount pixels fit 32 bits, which halves the table the
    // counting loop scatters into; a frame may hold 65535 x 65535 pixels,
    // so a cell about to pass that count moves every cell to wide_bins_.
    struct Bin {
        uint32_t count, r, g, b;
    };
    struct WideBin {
        uint64_t count, r, g, b;
    };
    static constexpr uint32_t kNarrowCount = 0xFFFFFFFFu / 255;
    WideBin Sums(uint32_t key) const {
        if (wide_) return wide_bins_[key];
        const Bin& bin = bins_[key];
        return WideBin{bin.count, bin.r, bin.g, bin.b};
    }
    // Copies the cells counted so far into wide_bins_, which take every
    // later count.
    void Widen();
    // Palette sorted by green (ties among equally near entries go by that
    // order, see Nearest), with what the searches read: both go through
    // the entries in order of r + g + b. Also each entry's nearest other
    // entry.
    void Sort();
    // `hint`: a palette index likely to be the answer, or -1.
    struct Found {
        int index;
        int distance;  // ColorDistance from the colour
    };
    Found Nearest(int r, int g, int b, int hint) const;
    // Nearest's search from a best key so far, in two ways of one result.
    uint32_t SearchWalk(int r, int g, int b, uint32_t best) const;
    // The searches go through the entries in order of r + g + b, which
    // photo palettes spread over more levels than green alone (their colours
    // lie along the grey axis): fewer entries lie within reach of a bound.
    struct SumEntry {
        int r, g, b, sum;
        int place;  // in sorted_, for the rank of ties
    };
    std::vector<SumEntry> by_sum_;
    int sum_start_[3 * 255 + 1] = {};  // first of by_sum_ with sum >= value
    static constexpr int kLanePad = 8;  // a block of eight may run seven past the last entry
    // What the vector searches read (set by Sort): they weigh every entry
    // whose r + g + b alone is within the best so far (see SearchWalk),
    // four or eight at a time.
    struct SearchLanes {
        const int16_t* rg;      // (r, g) of by_sum_[0], then the next...
        const int16_t* b;       // (b, 0) likewise
        const int32_t* place;   // the place in sorted_ likewise, for ranks
        const int* sum_start;   // sum_start_
        const int* start;       // start_
        int n;                  // entries
        int lanes;              // entries per step: 8, 4, or 1 (SearchWalk)
    };
    SearchLanes search_{};
    static uint32_t ScanBy4(const SearchLanes& lanes, int r, int g, int b, uint32_t best);
    static uint32_t ScanBy8(const SearchLanes& lanes, int r, int g, int b, uint32_t best);
    // Nearest-colour cache of exact colours, one per slot as distance << 32
    // | RGB << 8 | index: the lossy coder's error measure needs the
    // distance of every pixel to its entry. An empty slot holds a colour of
    // another slot, so that no lookup takes it for its own (see ClearCache).
    // A cell of nearby colours sharing one answer would put a step into
    // every smooth gradient of a photo.
    // Slots are laid out so that nearby colours sit in nearby slots: the
    // low 6 bits of the three channels interleaved, the top 2 bits of each
    // folded over the high end. Neighbouring pixels of a photo then look
    // up the same few memory lines instead of one anywhere in the table.
    // (Sets of two slots, the newer first, missed an eighth less on the
    // page scroll but took a fifth more time.)
    static constexpr int kCacheBits = 18;
    static uint32_t CacheSlot(const uint32_t (*part)[256], uint32_t rgb) {
        return part[0][(rgb >> 16) & 255] ^ part[1][(rgb >> 8) & 255] ^ part[2][rgb & 255];
    }
    uint32_t CacheSlot(uint32_t rgb) const { return CacheSlot(slot_part_, rgb); }
    void ClearCache();
    // The nearest entry of a colour not in the cache, put there: its cache entry.
    uint64_t MapNew(uint32_t rgb, int hint);
    uint8_t MapCell(uint32_t color, int hint) { return PhotoLookup(*this).Map(color, hint).index; }
    uint8_t MapExact(uint32_t color, int hint);
    // The slot of exact colour `key` (0xFF alpha), or the empty one its probe ends at.
    uint32_t ExactSlot(uint32_t key) const {
        uint32_t s = (key * 2654435761u) >> (32 - 14);
        while (exact_keys_[s] != 0 && exact_keys_[s] != key) s = (s + 1) & (kExactSlots - 1);
        return s;
    }
    // Counts an exact colour (0xFF alpha); false, once there are more than
    // are tracked, for this colour and every later one, which go to the
    // histogram. Until then the histogram is left alone (most screens
    // never need it); the colours counted so far go to it as it takes
    // over. Inline up to a colour not met before: consecutive runs are of
    // different colours, so every run looks its colour up.
    bool AddExact(uint32_t color, uint32_t count) {
        const uint32_t s = ExactSlot(color);
        if (exact_keys_[s] != color && !AddNewExact(color, s)) return false;
        exact_counts_[s] += count;
        return true;
    }
    // A colour not met before, at its empty slot `s`: false when there is
    // no room left.
    bool AddNewExact(uint32_t color, uint32_t s);
    // Histogram cell: 6 bits per channel.
    static constexpr int kCellCount = 1 << 18;
    // The cell's key is (r >> 2) << 12 | (g >> 2) << 6 | b >> 2, the shares
    // of red and green from a table: the channels are at hand for the sums.
    void AddBin(uint32_t color, uint32_t count) {
        const uint32_t key = CellKey(color);
        if (wide_) return AddWide(wide_bins_[key], color, count);
        Bin& bin = bins_[key];
        if (count >= kNarrowCount - bin.count) {
            Widen();
            return AddWide(wide_bins_[key], color, count);
        }
        if (bin.count == 0) used_[used_count_++] = key;
        bin.count += count;
        bin.r += ((color >> 16) & 255) * count;
        bin.g += ((color >> 8) & 255) * count;
        bin.b += (color & 255) * count;
    }
    void AddWide(WideBin& bin, uint32_t color, uint32_t count) {
        if (bin.count == 0) used_[used_count_++] = CellKey(color);
        bin.count += count;
        bin.r += uint64_t((color >> 16) & 255) * count;
        bin.g += uint64_t((color >> 8) & 255) * count;
        bin.b += uint64_t(color & 255) * count;
    }
    struct Entry {
        int r, g, b, index;
    };
    std::vector<Entry> sorted_;
    uint8_t place_[256] = {};  // palette index -> place in sorted_
    std::vector<int16_t> lanes_rg_, lanes_b_;  // see Sort
    std::vector<int32_t> lanes_place_;
    int start_[256] = {};  // first sorted entry with green >= value
    // Per palette index, the distance to the nearest other entry (see Nearest).
    int gap_[256] = {};

    // Exact colours with their counts while there are few of them: a few
    // hundred colours can share a handful of histogram cells, and cell means
    // would then throw away palette entries that are free.
    static constexpr int kExactLimit = 4096;
    static constexpr int kExactSlots = 16384;
    std::vector<uint32_t> exact_keys_;  // 0 = empty
    std::vector<uint32_t> exact_counts_;
    std::vector<uint32_t> exact_used_;
    // Palette index of each exact colour, found on first use (-1: not yet).
    // The cell cache below would give every colour of a cell the entry of
    // the first one mapped, which blurs drawn content whose palette holds
    // colours only a level or two apart.
    std::vector<int16_t> exact_index_;
    bool exact_overflow_ = false;

    // Histogram cells the last built palette was made for, each as 1 + the
    // entry its colours went to in the last k-means round (0: not built
    // for). Consecutive frames of a scroll or a drag hold nearly the same
    // colours: when a new histogram adds next to none, that palette and its
    // nearest-colour cache are kept instead of built again. The entry is
    // where the search for a colour of the cell starts (see MapNew).
    std::vector<uint16_t> built_cells_;
    std::vector<uint32_t> built_keys_;  // the cells marked in built_cells_
    uint32_t CellKey(uint32_t rgb) const {
        return cell_part_[0][(rgb >> 16) & 255] | cell_part_[1][(rgb >> 8) & 255] | (rgb & 255) >> 2;
    }
    int built_max_ = 0;
    bool built_photo_ = false;

    std::vector<Bin> bins_;
    std::vector<WideBin> wide_bins_;  // allocated by the first Widen
    bool wide_ = false;
    std::vector<uint32_t> used_;  // one per cell; the first used_count_ are the cells added to
    size_t used_count_ = 0;
    std::vector<uint32_t> palette_;
    std::vector<uint64_t> cache_;
    uint32_t slot_part_[3][256];  // each channel's share of CacheSlot
    uint32_t cell_part_[2][256];  // red's and green's share of a histogram cell's key
};

}  // namespace gif
