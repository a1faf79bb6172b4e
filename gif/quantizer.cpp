#include "gif/quantizer.h"

#include <algorithm>
#include <queue>

namespace gif {
namespace {

// Channel weights for distances: green errors show most, blue least.
constexpr int kWr = 3, kWg = 4, kWb = 2;
// A palette is kept while under 1 pixel in kReuse falls in cells it was
// not built for (page scroll: -0.08 dB, a quarter less time).
constexpr int kReuse = 100;
constexpr int kRefineRounds = 1;  // a second one: +0.07 dB for 10% more time

struct Item {
    float c[3];
    float weight;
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

Quantizer::Quantizer()
    : exact_keys_(kExactSlots, 0), exact_counts_(kExactSlots, 0), exact_index_(kExactSlots, -1), built_cells_(1 << 15, 0), bins_(1 << 15, Bin{0, 0, 0, 0}), cache_(1 << 18, -1) {}

void Quantizer::Clear() {
    for (uint16_t i : used_) bins_[i] = Bin{0, 0, 0, 0};
    used_.clear();
    for (uint32_t slot : exact_used_) exact_keys_[slot] = 0;
    exact_used_.clear();
    exact_overflow_ = false;
    last_color_ = 0;
}

void Quantizer::Add(uint32_t color) {
    color |= 0xFF000000u;
    if (!exact_overflow_) {
        if (color != last_color_) {
            uint32_t s = (color * 2654435761u) >> (32 - 14);
            while (exact_keys_[s] != 0 && exact_keys_[s] != color) s = (s + 1) & (kExactSlots - 1);
            if (exact_keys_[s] == 0) {
                if (int(exact_used_.size()) >= kExactLimit) {
                    exact_overflow_ = true;
                } else {
                    exact_keys_[s] = color;
                    exact_counts_[s] = 0;
                    exact_index_[s] = -1;
                    exact_used_.push_back(s);
                }
            }
            last_color_ = color;
            last_slot_ = s;
        }
        if (!exact_overflow_) exact_counts_[last_slot_]++;
    }
    const uint32_t r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    const uint32_t key = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    Bin& bin = bins_[key];
    if (bin.count == 0) used_.push_back(uint16_t(key));
    bin.count++;
    bin.r += r;
    bin.g += g;
    bin.b += b;
}

const std::vector<uint32_t>& Quantizer::Build(int max_colors) {
    if (exact_overflow_ && built_photo_ && built_max_ == max_colors) {
        uint64_t total = 0, fresh = 0;
        for (uint16_t key : used_) {
            total += bins_[key].count;
            if (!built_cells_[key]) fresh += bins_[key].count;
        }
        if (fresh * kReuse < total) return palette_;
    }
    built_photo_ = exact_overflow_;
    built_max_ = max_colors;
    std::fill(built_cells_.begin(), built_cells_.end(), uint8_t(0));
    for (uint16_t key : used_) built_cells_[key] = 1;
    std::vector<Item> items;
    if (!exact_overflow_) {
        items.reserve(exact_used_.size());
        for (uint32_t slot : exact_used_) {
            const uint32_t c = exact_keys_[slot];
            items.push_back(Item{{float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)},
                                 float(exact_counts_[slot])});
        }
    } else {
        items.reserve(used_.size());
        for (uint16_t key : used_) {
            const Bin& bin = bins_[key];
            const float n = float(bin.count);
            items.push_back(Item{{bin.r / n, bin.g / n, bin.b / n}, n});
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

    // A k-means round moves each colour to the mean of the colours
    // nearest to it; median cut alone leaves boxes with skewed contents.
    if (int(items.size()) > max_colors) {
        const size_t k_count = boxes.size();
        std::vector<double> acc(k_count * 4);
        for (int round = 0; round < kRefineRounds; ++round) {
            palette_.clear();
            for (size_t j = 0; j < k_count; ++j) {
                auto ch = [&](int k) { return uint32_t(std::clamp(int(centre[j * 3 + k] + 0.5f), 0, 255)); };
                palette_.push_back(0xFF000000u | (ch(0) << 16) | (ch(1) << 8) | ch(2));
            }
            Sort();
            std::fill(acc.begin(), acc.end(), 0.0);
            for (const Item& it : items) {
                const size_t best = size_t(Nearest(int(it.c[0] + 0.5f), int(it.c[1] + 0.5f), int(it.c[2] + 0.5f)));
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
    std::fill(cache_.begin(), cache_.end(), int16_t(-1));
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
}

int Quantizer::Nearest(int r, int g, int b) const {
    const int n = int(sorted_.size());
    int best = 0;
    int best_d = 0x7FFFFFFF;
    // Walks outward from the entries of equal green; a direction ends once
    // its green distance alone exceeds the best match so far.
    auto step = [&](int& at, int delta) {
        const Entry& e = sorted_[at];
        const int dg = e.g - g;
        if (kWg * dg * dg >= best_d) {
            at = delta > 0 ? n : -1;
            return;
        }
        const int dr = e.r - r, db = e.b - b;
        const int d = kWr * dr * dr + kWg * dg * dg + kWb * db * db;
        if (d < best_d) {
            best_d = d;
            best = e.index;
        }
        at += delta;
    };
    int up = start_[g], down = up - 1;
    while (up < n || down >= 0) {
        if (up < n) step(up, +1);
        if (down >= 0) step(down, -1);
    }
    return best;
}

uint8_t Quantizer::Map(uint32_t color) {
    const int r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    if (!built_photo_) {
        // Few colours: each is mapped on its own.
        const uint32_t key = color | 0xFF000000u;
        uint32_t s = (key * 2654435761u) >> (32 - 14);
        while (exact_keys_[s] != 0 && exact_keys_[s] != key) s = (s + 1) & (kExactSlots - 1);
        if (exact_keys_[s] == key) {
            int16_t& index = exact_index_[s];
            if (index < 0) index = int16_t(Nearest(r, g, b));
            return uint8_t(index);
        }
    }
    const uint32_t key = (uint32_t(r >> 2) << 12) | (uint32_t(g >> 2) << 6) | uint32_t(b >> 2);
    int16_t& slot = cache_[key];
    if (slot < 0) slot = int16_t(Nearest(r, g, b));
    return uint8_t(slot);
}

}  // namespace gif

