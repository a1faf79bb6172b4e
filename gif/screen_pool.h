#pragma once
// Pixel storage of whole screens the encoder is done with, kept for the
// next frames. Frame after frame of one size then allocates nothing, where
// each new buffer of megabytes would be cleared by the system page by page
// on first use. Any thread may give or take.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace gif {

class ScreenPool {
public:
    explicit ScreenPool(size_t keep) : keep_(keep) {}
    // The storage of an earlier screen (its pixels are stale), or an empty vector.
    std::vector<uint32_t> Take();
    // Keeps `pixels` for a later Take while fewer than `keep` are kept.
    void Give(std::vector<uint32_t> pixels);
    // Frees everything kept.
    void Clear();

private:
    const size_t keep_;
    std::mutex mutex_;
    std::vector<std::vector<uint32_t>> spare_;
};

}  // namespace gif
