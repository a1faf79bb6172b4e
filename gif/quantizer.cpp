#include "gif/quantizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <queue>

#include "base/sse2.h"

// Eight entries at a time where the processor can (Linux builds: GCC
// for Windows does not align the stack for 32-byte vectors).
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32) && defined(__SSE2__)
#include <immintrin.h>
#define TOVRIK_NEAREST_AVX2 1
#endif

namespace gif {
namespace {

// The weights of ColorDistance, short.
constexpr int kWr = kWeightR, kWg = kWeightG, kWb = kWeightB;
// A palette is kept while under 1 pixel in kReuse falls in cells it was
// not built for (page scroll: -0.08 dB, a quarter less time).
constexpr int kReuse = 100;
// k-means rounds after median cut, at most: each moves the palette closer
// to the colours it stands for. On photo wallpapers of real screens one
// round left SSIM below ffmpeg's palette; eight gave +0.0012 (+0.12 dB)
// for a sixth more quantizing time. Rounds stop early once no colour
// changes its entry.
constexpr int kRefineRounds = 8;
// Entries per step the nearest-colour search may weigh at most.
std::atomic<int> search_lanes{8};

#if TOVRIK_NEAREST_AVX2
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

struct Item {
    float c[3];
    float weight;
    uint32_t cell;  // histogram cell key, for photo-like images
};

struct Box {
    int begin, end;
    double sse;
    bool operator<(const Box& o) const { return sse < o.sse; }
};

constexpr float kW[3] = {kWr, kWg, kWb};

// Weighted squared error of items[b, e) around their mean.
double Sse(const std::vector<Item>& items, int b, int e) {
    double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    for (int i = b; i < e; ++i) {
        const Item& it = items[i];
        n += it.weight;
        for (int k = 0; k < 3; ++k) {
            s[k] += double(it.weight) * it.c[k];
            q[k] += double(it.weight) * it.c[k] * it.c[k];
        }
    }
    if (n <= 0) return 0;
    double sse = 0;
    for (int k = 0; k < 3; ++k) sse += kW[k] * (q[k] - s[k] * s[k] / n);
    return sse;
}

// Sorts items[b, e) along the axis of largest spread and returns the split
// point that leaves the least error in both halves.
int SplitBox(std::vector<Item>& items, int b, int e) {
    double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    for (int i = b; i < e; ++i)
        for (int k = 0; k < 3; ++k) {
            s[k] += double(items[i].weight) * items[i].c[k];
            q[k] += double(items[i].weight) * items[i].c[k] * items[i].c[k];
        }
    for (int i = b; i < e; ++i) n += items[i].weight;
    int axis = 0;
    double best_var = -1;
    for (int k = 0; k < 3; ++k) {
        const double var = kW[k] * (q[k] - s[k] * s[k] / n);
        if (var > best_var) {
            best_var = var;
            axis = k;
        }
    }
    // Counting sort on the whole level: channel values lie in 0..255, and a
    // split between two items of one level would gain next to nothing.
    int count[257] = {};
    for (int i = b; i < e; ++i) ++count[std::clamp(int(items[i].c[axis]), 0, 255) + 1];
    for (int v = 0; v < 256; ++v) count[v + 1] += count[v];
    std::vector<Item> sorted(size_t(e - b));
    for (int i = b; i < e; ++i) sorted[size_t(count[std::clamp(int(items[i].c[axis]), 0, 255)]++)] = items[i];
    std::copy(sorted.begin(), sorted.end(), items.begin() + b);
    double ln = 0, ls[3] = {0, 0, 0}, lq[3] = {0, 0, 0};
    double best = -1;
    int split = b + 1;
    for (int i = b; i < e - 1; ++i) {
        ln += items[i].weight;
        for (int k = 0; k < 3; ++k) {
            ls[k] += double(items[i].weight) * items[i].c[k];
            lq[k] += double(items[i].weight) * items[i].c[k] * items[i].c[k];
        }
        const double rn = n - ln;
        double err = 0;
        for (int k = 0; k < 3; ++k) {
            const double rs = s[k] - ls[k], rq = q[k] - lq[k];
            err += kW[k] * ((lq[k] - ls[k] * ls[k] / ln) + (rq - rs * rs / rn));
        }
        if (best < 0 || err < best) {
            best = err;
            split = i + 1;
        }
    }
    return split;
}

}  // namespace

Quantizer::Quantizer() {
    for (int channel = 0; channel < 3; ++channel)
        for (uint32_t v = 0; v < 256; ++v) {
            uint32_t spread = 0;
            for (int bit = 0; bit < 6; ++bit) spread |= ((v >> bit) & 1u) << (3 * bit + (2 - channel));
            const uint32_t top = v >> 6;  // folded over bits 12..17, a channel's pair each
            slot_part_[channel][v] = spread ^ (top << (12 + 2 * channel));
        }
    for (uint32_t v = 0; v < 256; ++v) {
        cell_part_[0][v] = (v >> 2) << 12;
        cell_part_[1][v] = (v >> 2) << 6;
    }
}

void Quantizer::LimitSearchLanes(int lanes) { search_lanes.store(lanes, std::memory_order_relaxed); }

void Quantizer::Clear() {
    // The tables come with the first image: encoders that never reduce
    // colours need no megabyte of them.
    if (bins_.empty()) {
        exact_keys_.assign(kExactSlots, 0);
        exact_counts_.assign(kExactSlots, 0);
        exact_index_.assign(kExactSlots, -1);
        built_cells_.assign(kCellCount, 0);
        used_.resize(kCellCount);
        built_keys_.reserve(kCellCount);
        bins_.assign(kCellCount, Bin{0, 0, 0, 0});
        cache_.resize(size_t(1) << kCacheBits);
        ClearCache();
    }
    for (size_t i = 0; i < used_count_; ++i) bins_[used_[i]] = Bin{0, 0, 0, 0};
    if (wide_)
        for (size_t i = 0; i < used_count_; ++i) wide_bins_[used_[i]] = WideBin{0, 0, 0, 0};
    wide_ = false;
    used_count_ = 0;
    for (uint32_t slot : exact_used_) exact_keys_[slot] = 0;
    exact_used_.clear();
    exact_overflow_ = false;
}

void Quantizer::Widen() {
    if (wide_bins_.empty()) wide_bins_.assign(kCellCount, WideBin{0, 0, 0, 0});
    for (size_t i = 0; i < used_count_; ++i) {
        const Bin& bin = bins_[used_[i]];
        wide_bins_[used_[i]] = WideBin{bin.count, bin.r, bin.g, bin.b};
    }
    wide_ = true;
}

bool Quantizer::AddNewExact(uint32_t color, uint32_t s) {
    if (int(exact_used_.size()) >= kExactLimit) {
        // In the order they came: the histogram's cells then come in the
        // order they would have, had it counted all along.
        exact_overflow_ = true;
        for (uint32_t slot : exact_used_) AddBin(exact_keys_[slot], exact_counts_[slot]);
        return false;
    }
    exact_keys_[s] = color;
    exact_counts_[s] = 0;
    exact_index_[s] = -1;
    exact_used_.push_back(s);
    return true;
}

const std::vector<uint32_t>& Quantizer::Build(int max_colors) {
    if (exact_overflow_ && built_photo_ && built_max_ == max_colors) {
        uint64_t total = 0, fresh = 0;
        for (size_t i = 0; i < used_count_; ++i) {
            const uint32_t key = used_[i];
            const uint64_t count = Sums(key).count;
            total += count;
            if (!built_cells_[key]) fresh += count;
        }
        if (fresh * kReuse < total) return palette_;
    }
    built_photo_ = exact_overflow_;
    built_max_ = max_colors;
    for (uint32_t key : built_keys_) built_cells_[key] = 0;
    built_keys_.clear();
    std::vector<Item> items;
    if (!exact_overflow_) {
        items.reserve(exact_used_.size());
        for (uint32_t slot : exact_used_) {
            const uint32_t c = exact_keys_[slot];
            items.push_back(Item{{float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)},
                                 float(exact_counts_[slot]), 0});
        }
    } else {
        items.reserve(used_count_);
        for (size_t i = 0; i < used_count_; ++i) {
            const uint32_t key = used_[i];
            const WideBin bin = Sums(key);
            const float n = float(bin.count);
            items.push_back(Item{{bin.r / n, bin.g / n, bin.b / n}, n, key});
        }
    }

    std::vector<Box> boxes;
    if (int(items.size()) <= max_colors) {
        for (int i = 0; i < int(items.size()); ++i) boxes.push_back(Box{i, i + 1, 0});
    } else {
        std::priority_queue<Box> heap;
        heap.push(Box{0, int(items.size()), Sse(items, 0, int(items.size()))});
        while (int(heap.size()) + int(boxes.size()) < max_colors && !heap.empty()) {
            Box box = heap.top();
            heap.pop();
            if (box.end - box.begin < 2 || box.sse <= 0) {
                boxes.push_back(box);
                continue;
            }
            const int mid = SplitBox(items, box.begin, box.end);
            heap.push(Box{box.begin, mid, Sse(items, box.begin, mid)});
            heap.push(Box{mid, box.end, Sse(items, mid, box.end)});
        }
        while (!heap.empty()) {
            boxes.push_back(heap.top());
            heap.pop();
        }
    }

    std::vector<float> centre(boxes.size() * 3, 0.f);
    for (size_t j = 0; j < boxes.size(); ++j) {
        double n = 0, s[3] = {0, 0, 0};
        for (int i = boxes[j].begin; i < boxes[j].end; ++i) {
            n += items[i].weight;
            for (int k = 0; k < 3; ++k) s[k] += double(items[i].weight) * items[i].c[k];
        }
        for (int k = 0; k < 3; ++k) centre[j * 3 + k] = float(s[k] / n);
    }

    // Each item's entry: its box's, then the one k-means found for it.
    std::vector<int16_t> owner(items.size(), -1);
    for (size_t j = 0; j < boxes.size(); ++j)
        for (int i = boxes[j].begin; i < boxes[j].end; ++i) owner[size_t(i)] = int16_t(j);
    // A k-means round moves each colour to the mean of the colours
    // nearest to it; median cut alone leaves boxes with skewed contents.
    if (int(items.size()) > max_colors) {
        const size_t k_count = boxes.size();
        std::vector<double> acc(k_count * 4);
        // Each item's entry in the round before (its box's before the
        // first): the likely answer in this one (a hint only saves time),
        // and whether anything moved.
        bool moved = true;
        for (int round = 0; round < kRefineRounds && moved; ++round) {
            palette_.clear();
            for (size_t j = 0; j < k_count; ++j) {
                auto ch = [&](int k) { return uint32_t(std::clamp(int(centre[j * 3 + k] + 0.5f), 0, 255)); };
                palette_.push_back(0xFF000000u | (ch(0) << 16) | (ch(1) << 8) | ch(2));
            }
            Sort();
            std::fill(acc.begin(), acc.end(), 0.0);
            moved = false;
            for (size_t i = 0; i < items.size(); ++i) {
                const Item& it = items[i];
                const int nearest =
                    Nearest(int(it.c[0] + 0.5f), int(it.c[1] + 0.5f), int(it.c[2] + 0.5f), owner[i]).index;
                moved |= round == 0 || owner[i] != nearest;
                owner[i] = int16_t(nearest);
                const size_t best = size_t(nearest);
                acc[best * 4] += it.weight;
                for (int k = 0; k < 3; ++k) acc[best * 4 + 1 + k] += double(it.weight) * it.c[k];
            }
            for (size_t j = 0; j < k_count; ++j)
                if (acc[j * 4] > 0)
                    for (int k = 0; k < 3; ++k) centre[j * 3 + k] = float(acc[j * 4 + 1 + k] / acc[j * 4]);
        }
    }

    palette_.clear();
    for (size_t j = 0; j < boxes.size(); ++j) {
        auto ch = [&](int k) { return uint32_t(std::clamp(int(centre[j * 3 + k] + 0.5f), 0, 255)); };
        palette_.push_back(0xFF000000u | (ch(0) << 16) | (ch(1) << 8) | ch(2));
    }
    Sort();
    if (exact_overflow_) {
        for (size_t i = 0; i < items.size(); ++i) {
            built_cells_[items[i].cell] = uint16_t(owner[i] + 1);
            built_keys_.push_back(items[i].cell);
        }
    }
    ClearCache();
    for (uint32_t slot : exact_used_) exact_index_[slot] = -1;
    return palette_;
}

void Quantizer::Sort() {
    sorted_.clear();
    for (size_t j = 0; j < palette_.size(); ++j) {
        const uint32_t p = palette_[j];
        sorted_.push_back(Entry{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255), int(j)});
    }
    std::sort(sorted_.begin(), sorted_.end(), [](const Entry& x, const Entry& y) { return x.g < y.g; });
    size_t k = 0;
    for (int g = 0; g < 256; ++g) {
        while (k < sorted_.size() && sorted_[k].g < g) ++k;
        start_[g] = int(k);
    }
    const int n = int(sorted_.size());
    for (int at = 0; at < n; ++at) place_[sorted_[size_t(at)].index] = uint8_t(at);
    // Each entry's nearest other entry, from those whose green alone is nearer.
    for (int at = 0; at < n; ++at) {
        const Entry& e = sorted_[size_t(at)];
        int gap = std::numeric_limits<int>::max();
        auto weigh = [&](int other) {
            const Entry& o = sorted_[size_t(other)];
            const int dr = o.r - e.r, dg = o.g - e.g, db = o.b - e.b;
            if (kWg * dg * dg >= gap) return false;
            gap = std::min(gap, ChannelDistance(dr, dg, db));
            return true;
        };
        for (int other = at + 1; other < n && weigh(other); ++other) {
        }
        for (int other = at - 1; other >= 0 && weigh(other); --other) {
        }
        gap_[e.index] = gap;
    }
    by_sum_.clear();
    for (int at = 0; at < n; ++at) {
        const Entry& e = sorted_[size_t(at)];
        by_sum_.push_back(SumEntry{e.r, e.g, e.b, e.r + e.g + e.b, at});
    }
    std::sort(by_sum_.begin(), by_sum_.end(), [](const SumEntry& x, const SumEntry& y) { return x.sum < y.sum; });
    for (int sum = 0, at = 0; sum <= 3 * 255; ++sum) {
        while (at < n && by_sum_[size_t(at)].sum < sum) ++at;
        sum_start_[sum] = at;
    }
    // Lanes for the vector search: (r, g) and (b, 0) pairs and places per
    // entry of by_sum_, with room around them so that blocks may run over
    // either end. What lies there is never chosen: its green alone is
    // farther than any colour from any entry (kWg * 480^2 > 9 * 255^2), and
    // the distance stays small enough for a key (kWg * 735^2 + 6 * 255^2 <
    // 2^21).
    lanes_rg_.assign(size_t(2 * (n + 2 * kLanePad)), 0);
    lanes_b_.assign(lanes_rg_.size(), 0);
    lanes_place_.assign(size_t(n + 2 * kLanePad), 0);
    for (int at = -kLanePad; at < n + kLanePad; ++at) {
        const size_t lane = size_t(2 * (at + kLanePad));
        const bool real = at >= 0 && at < n;
        lanes_rg_[lane] = int16_t(real ? by_sum_[size_t(at)].r : 0);
        lanes_rg_[lane + 1] = int16_t(real ? by_sum_[size_t(at)].g : -480);
        lanes_b_[lane] = int16_t(real ? by_sum_[size_t(at)].b : 0);
        lanes_place_[size_t(at + kLanePad)] = real ? by_sum_[size_t(at)].place : 0;
    }
    search_.rg = &lanes_rg_[size_t(2 * kLanePad)];
    search_.b = &lanes_b_[size_t(2 * kLanePad)];
    search_.place = &lanes_place_[size_t(kLanePad)];
    search_.sum_start = sum_start_;
    search_.start = start_;
    search_.n = n;
    search_.lanes = 1;
#if TOVRIK_HAVE_SSE2
    const int most = search_lanes.load(std::memory_order_relaxed);
    if (most >= 4 && base::Sse2()) search_.lanes = 4;
#if TOVRIK_NEAREST_AVX2
    if (most >= 8 && HasAvx2()) search_.lanes = 8;
#endif
#endif
}

// The nearest entry; of equally near ones, the first met when walking
// outward from the entries of equal green, up and down in turn. Both go
// into one key, distance << kRankBits | rank in that walk (2k for the k-th
// entry up, 2k + 1 for the k-th down): the smallest key is the answer
// whichever order the entries are weighed in.
Quantizer::Found Quantizer::Nearest(int r, int g, int b, int hint) const {
    const int n = int(sorted_.size());
    if (n == 0) return Found{0, 0};
    const int s = start_[g];
    auto distance = [&](const Entry& e) {
        return ChannelDistance(e.r - r, e.g - g, e.b - b);
    };
    auto key = [&](int at) {
        const int t = at - s;
        return (uint32_t(distance(sorted_[size_t(at)])) << kRankBits) | uint32_t((2 * t) ^ (t >> 31));
    };
    // A likely answer (what the colour before this one came to) and the
    // nearest greens on both sides bound the search.
    uint32_t best = 0xFFFFFFFFu;
    if (hint >= 0 && hint < n) {
        // An entry less than half way from the colour to any other entry
        // is the nearest, and the only one (the square roots of distances
        // obey the triangle inequality): no search, and no tie to break.
        const int at = place_[hint];
        const int d = distance(sorted_[size_t(at)]);
        if (4 * d < gap_[hint]) return Found{hint, d};
        best = key(at);
    } else {
        if (s < n) best = std::min(best, key(s));
        if (s > 0) best = std::min(best, key(s - 1));
    }
    // The widest form this build and processor have (8 lanes only in
    // 64-bit builds for Linux, 4 wherever SSE2 is compiled in).
    best = [&] {
#if TOVRIK_NEAREST_AVX2
        if (search_.lanes == 8) return ScanBy8(search_, r, g, b, best);
#endif
#if TOVRIK_HAVE_SSE2
        if (search_.lanes == 4) return ScanBy4(search_, r, g, b, best);
#endif
        return SearchWalk(r, g, b, best);
    }();
    const int rank = int(best & ((1u << kRankBits) - 1));
    return Found{sorted_[size_t((rank & 1) ? s - 1 - rank / 2 : s + rank / 2)].index, int(best >> kRankBits)};
}

// Walks outward from equal r + g + b; a direction ends once that sum alone
// puts its next entry, and all beyond it, farther than the best so far: by
// Cauchy-Schwarz, ColorDistance >= (sum difference)^2 * kSumWeight.
uint32_t Quantizer::SearchWalk(int r, int g, int b, uint32_t best) const {
    // kSumWeight = 1 / (1 / kWr + 1 / kWg + 1 / kWb) = kSumNum / kSumDen.
    constexpr int kSumNum = kWr * kWg * kWb, kSumDen = kWg * kWb + kWr * kWb + kWr * kWg;
    const SumEntry* entries = by_sum_.data();
    const int n = int(by_sum_.size());
    const int sum = r + g + b;
    const int from = sum_start_[sum];
    const int s = start_[g];  // ranks count from here, in sorted_
    int bound = int(best >> kRankBits);
    // Weighs the entry at `at` unless its sum alone is past the bound: false then.
    auto visit = [&](int at) {
        const SumEntry& e = entries[at];
        const int ds = e.sum - sum;
        if (kSumNum * ds * ds > kSumDen * bound) return false;
        const int d = ChannelDistance(e.r - r, e.g - g, e.b - b);
        const int t = e.place - s;
        const uint32_t key = uint32_t(d) << kRankBits | uint32_t((2 * t) ^ (t >> 31));
        if (key < best) {
            best = key;
            bound = d;
        }
        return true;
    };
    for (int at = from; at < n && visit(at); ++at) {
    }
    for (int at = from - 1; at >= 0 && visit(at); --at) {
    }
    return best;
}

#if TOVRIK_HAVE_SSE2
namespace {

// The entries whose r + g + b alone is within `best` of the colour's (see
// SearchWalk), as places [lo, hi) of by_sum_; blocks may run past hi into
// real entries or the padding.
struct Window {
    int lo, hi;
};

TOVRIK_SSE2 inline Window WindowOf(const int* sum_start, int n, int sum, uint32_t best) {
    constexpr int kSumNum = kWr * kWg * kWb, kSumDen = kWg * kWb + kWr * kWb + kWr * kWg;
    const int bound = int(best >> Quantizer::kRankBits) * kSumDen;
    int reach = int(_mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(float(bound) * (1.0f / kSumNum)))));
    while (kSumNum * (reach + 1) * (reach + 1) <= bound) ++reach;
    while (reach > 0 && kSumNum * reach * reach > bound) --reach;
    return Window{sum_start[std::max(sum - reach, 0)], sum + reach + 1 <= 3 * 255 ? sum_start[sum + reach + 1] : n};
}

}  // namespace

TOVRIK_SSE2 uint32_t Quantizer::ScanBy4(const SearchLanes& lanes, int r, int g, int blue, uint32_t best) {
    const Window w = WindowOf(lanes.sum_start, lanes.n, r + g + blue, best);
    const __m128i query_rg = _mm_set1_epi32(int((uint32_t(g) << 16) | uint32_t(r)));
    const __m128i query_b = _mm_set1_epi32(blue);
    const __m128i weight_rg = _mm_set1_epi32(int((uint32_t(kWg) << 16) | uint32_t(kWr)));
    const __m128i weight_b = _mm_set1_epi32(kWb);
    const __m128i start = _mm_set1_epi32(lanes.start[g]);
    __m128i keys = _mm_set1_epi32(int(best));  // below 2^30: compared as signed
    for (int block = w.lo; block < w.hi; block += 4) {
        const __m128i drg =
            _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.rg + 2 * block)), query_rg);
        const __m128i db = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.b + 2 * block)), query_b);
        // kWr dr^2 + kWg dg^2 and kWb db^2 per entry, in 32 bits.
        const __m128i d = _mm_add_epi32(_mm_madd_epi16(drg, _mm_mullo_epi16(drg, weight_rg)),
                                        _mm_madd_epi16(db, _mm_mullo_epi16(db, weight_b)));
        const __m128i t =
            _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.place + block)), start);
        const __m128i rank = _mm_xor_si128(_mm_slli_epi32(t, 1), _mm_srai_epi32(t, 31));
        const __m128i k = _mm_or_si128(_mm_slli_epi32(d, Quantizer::kRankBits), rank);
        const __m128i lower = _mm_cmplt_epi32(k, keys);
        keys = _mm_or_si128(_mm_and_si128(lower, k), _mm_andnot_si128(lower, keys));
    }
    uint32_t lanes4[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes4), keys);
    return std::min(std::min(lanes4[0], lanes4[1]), std::min(lanes4[2], lanes4[3]));
}

#if TOVRIK_NEAREST_AVX2
namespace {

__attribute__((target("avx2"))) inline __m256i All(uint32_t v) { return _mm256_set1_epi32(int(v)); }

}  // namespace

// The same, eight entries at a time.
__attribute__((target("avx2"))) uint32_t Quantizer::ScanBy8(const SearchLanes& lanes, int r, int g, int blue,
                                                            uint32_t best) {
    const Window w = WindowOf(lanes.sum_start, lanes.n, r + g + blue, best);
    const __m256i query_rg = All(uint32_t(g) << 16 | uint32_t(r)), query_b = All(uint32_t(blue));
    const __m256i weight_rg = All(uint32_t(kWg) << 16 | uint32_t(kWr)), weight_b = All(uint32_t(kWb));
    const __m256i start = All(uint32_t(lanes.start[g]));
    __m256i keys = _mm256_set1_epi32(int(best));
    for (int block = w.lo; block < w.hi; block += 8) {
        const __m256i drg =
            _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.rg + 2 * block)), query_rg);
        const __m256i db =
            _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.b + 2 * block)), query_b);
        const __m256i d = _mm256_add_epi32(_mm256_madd_epi16(drg, _mm256_mullo_epi16(drg, weight_rg)),
                                           _mm256_madd_epi16(db, _mm256_mullo_epi16(db, weight_b)));
        const __m256i t =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.place + block)), start);
        const __m256i rank = _mm256_xor_si256(_mm256_slli_epi32(t, 1), _mm256_srai_epi32(t, 31));
        keys = _mm256_min_epi32(keys, _mm256_or_si256(_mm256_slli_epi32(d, Quantizer::kRankBits), rank));
    }
    __m128i m = _mm_min_epi32(_mm256_castsi256_si128(keys), _mm256_extracti128_si256(keys, 1));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(m));
}
#endif
#endif

uint8_t Quantizer::MapExact(uint32_t color, int hint) {
    const uint32_t key = color | 0xFF000000u;
    const uint32_t s = ExactSlot(key);
    // Not a colour of the image (an unchanged pixel): its cell will do.
    if (exact_keys_[s] != key) return MapCell(color, hint);
    int16_t& index = exact_index_[s];
    if (index < 0)
        index = int16_t(Nearest(int((color >> 16) & 255), int((color >> 8) & 255), int(color & 255), hint).index);
    return uint8_t(index);
}

void Quantizer::ClearCache() {
    // Black everywhere but in black's own slot, which holds 0x000001 (its
    // lowest blue bit moves it to another slot).
    std::fill(cache_.begin(), cache_.end(), uint64_t(0));
    cache_[CacheSlot(0)] = uint64_t(0x000001u) << 8;
}

uint64_t Quantizer::MapNew(uint32_t rgb, int hint) {
    // The entry of the colour's cell is a likelier answer than the colour
    // before's (cells are 4 levels wide).
    if (built_photo_) {
        const int cell_entry = built_cells_[CellKey(rgb)] - 1;
        if (cell_entry >= 0) hint = cell_entry;
    }
    const Found found = Nearest(int((rgb >> 16) & 255), int((rgb >> 8) & 255), int(rgb & 255), hint);
    const uint64_t entry = uint64_t(uint32_t(found.distance)) << 32 | rgb << 8 | uint32_t(found.index);
    cache_[CacheSlot(rgb)] = entry;
    return entry;
}

}  // namespace gif
