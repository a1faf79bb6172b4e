/*
 * Keeps a mutex-guarded stack of spare pixel storage: Give pushes storage that holds a whole
 * screen, and Take pops the newest.
 */
#include "gif/screen_pool.h"

#include <utility>

namespace gif {

std::vector<uint32_t> ScreenPool::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return {};
    std::vector<uint32_t> pixels = std::move(spare_.back());
    spare_.pop_back();
    return pixels;
}

void ScreenPool::Give(std::vector<uint32_t> pixels) {
    if (pixels.capacity() == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() < keep_ && pixels.capacity() >= screen_pixels_) spare_.push_back(std::move(pixels));
    // Otherwise `pixels` is freed on return, outside the lock.
}

void ScreenPool::Clear() {
    std::vector<std::vector<uint32_t>> spare;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The kept storage is freed when the local vector goes out of scope, after the lock is
        // released.
        spare.swap(spare_);
    }
}

void ScreenPool::SetScreenPixels(size_t pixels) {
    std::lock_guard<std::mutex> lock(mutex_);
    screen_pixels_ = pixels;
}

}  // namespace gif
