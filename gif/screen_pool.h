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
    // Keeps `pixels` for a later Take while fewer than `keep` are kept, if
    // it can hold a whole screen: smaller storage (a few rows of one) would
    // only be grown again by whoever takes it.
    void Give(std::vector<uint32_t> pixels);
    // Frees everything kept.
    void Clear();
    // Screens have this many pixels from now on; less storage is not kept.
    void SetScreenPixels(size_t pixels);

private:
    const size_t keep_;
    size_t screen_pixels_ = 0;
    std::mutex mutex_;
    std::vector<std::vector<uint32_t>> spare_;
};

}  // namespace gif
