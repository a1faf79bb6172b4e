#include "gif/animation.h"

#include <algorithm>
#include <cstring>

namespace gif {

void Animation::Start(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    started_ = width_ > 0 && height_ > 0;
    any_frame_ = false;
    canvas_.assign(size_t(width_) * size_t(height_), 0u);
    std::vector<uint32_t>().swap(scratch_);
    records_.clear();
    global_.colors.Clear();
}

void Animation::Push(image::Picture picture, int64_t delay_cs) {
    if (any_frame_ && !records_.empty()) records_.back().delay_cs += std::max<int64_t>(delay_cs, 0);
    any_frame_ = true;
    if (picture.empty()) return;  // a skipped frame: only its time counts
    if (!started_) {
        Start(std::min(picture.width, 65535), std::min(picture.height, 65535));
        any_frame_ = true;
    }

    std::vector<uint32_t>* next = &picture.pixels;
    if (picture.width == width_ && picture.height == height_) {
        for (uint32_t& p : picture.pixels) p |= 0xFF000000u;
    } else {
        // Paste over what is shown now; the rest of the screen stays as it is.
        scratch_ = canvas_;
        const int w = std::min(picture.width, width_);
        const int h = std::min(picture.height, height_);
        for (int y = 0; y < h; ++y) {
            const uint32_t* src = &picture.pixels[size_t(y) * picture.width];
            uint32_t* dst = &scratch_[size_t(y) * width_];
            for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
        }
        next = &scratch_;
    }

    const Rect rect = ChangedRect(canvas_.data(), next->data(), width_, height_);
    if (rect.empty()) return;
    EncodedImage image = encoder_.Encode(canvas_.data(), next->data(), width_, rect, &global_);
    canvas_.swap(*next);

    FrameRecord record;
    record.image = std::move(image.bytes);
    record.image.shrink_to_fit();
    record.transparent = image.transparent;
    record.transparent_index = image.transparent_index;
    records_.push_back(std::move(record));
}

}  // namespace gif

namespace gif {

std::vector<uint32_t> Animation::global_colors() const {
    std::vector<uint32_t> colors = global_.colors.colors();
    if (!colors.empty()) colors.resize(size_t(global_.entries()), 0xFF000000u);
    return colors;
}

}  // namespace gif
