#include "gif/quantizer.h"

#include <algorithm>
#include <queue>

namespace gif {
namespace {

// Channel weights for distances: green errors show most, blue least.
constexpr int kWr = 3, kWg = 4, kWb = 2;
constexpr int kRefineRounds = 2;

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
    std::sort(items.begin() + b, items.begin() + e,
              [axis](const Item& x, const Item& y) { return x.c[axis] < y.c[axis]; });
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

Quantizer::Quantizer() : bins_(1 << 15, Bin{0, 0, 0, 0}), cache_(1 << 18, -1) {}

void Quantizer::Clear() {
    for (uint16_t i : used_) bins_[i] = Bin{0, 0, 0, 0};
    used_.clear();
}

void Quantizer::Add(uint32_t color) {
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
    std::vector<Item> items;
    items.reserve(used_.size());
    for (uint16_t key : used_) {
        const Bin& bin = bins_[key];
        const float n = float(bin.count);
        items.push_back(Item{{bin.r / n, bin.g / n, bin.b / n}, n});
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

    // k-means rounds move each colour to the mean of the histogram cells
    // nearest to it; median cut alone leaves boxes with skewed contents.
    if (int(items.size()) > max_colors) {
        const size_t k_count = boxes.size();
        std::vector<double> acc(k_count * 4);
        for (int round = 0; round < kRefineRounds; ++round) {
            std::fill(acc.begin(), acc.end(), 0.0);
            for (const Item& it : items) {
                size_t best = 0;
                float best_d = 1e30f;
                for (size_t j = 0; j < k_count; ++j) {
                    const float dr = it.c[0] - centre[j * 3], dg = it.c[1] - centre[j * 3 + 1],
                                db = it.c[2] - centre[j * 3 + 2];
                    const float d = kWr * dr * dr + kWg * dg * dg + kWb * db * db;
                    if (d < best_d) {
                        best_d = d;
                        best = j;
                    }
                }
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
    std::fill(cache_.begin(), cache_.end(), int16_t(-1));
    return palette_;
}

uint8_t Quantizer::Nearest(int r, int g, int b) const {
    int best = 0;
    int best_d = 0x7FFFFFFF;
    for (size_t j = 0; j < palette_.size(); ++j) {
        const uint32_t p = palette_[j];
        const int dr = r - int((p >> 16) & 255), dg = g - int((p >> 8) & 255), db = b - int(p & 255);
        const int d = kWr * dr * dr + kWg * dg * dg + kWb * db * db;
        if (d < best_d) {
            best_d = d;
            best = int(j);
        }
    }
    return uint8_t(best);
}

uint8_t Quantizer::Map(uint32_t color) {
    const int r = (color >> 16) & 255, g = (color >> 8) & 255, b = color & 255;
    const uint32_t key = (uint32_t(r >> 2) << 12) | (uint32_t(g >> 2) << 6) | uint32_t(b >> 2);
    int16_t& slot = cache_[key];
    if (slot < 0) slot = Nearest(r, g, b);
    return uint8_t(slot);
}

}  // namespace gif

