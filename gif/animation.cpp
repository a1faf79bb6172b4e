#include "gif/animation.h"

#include <algorithm>
#include <cstring>

namespace gif {

Animation::~Animation() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        for (auto& q : jobs_) q.clear();
    }
    job_ready_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void Animation::Start(int width, int height) {
    Wait();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    started_ = width_ > 0 && height_ > 0;
    any_frame_ = false;
    canvas_.assign(size_t(width_) * size_t(height_), 0u);
    std::vector<uint32_t>().swap(scratch_);
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
    next_helper_ = 0;
    global_.colors.Clear();
}

void Animation::Push(image::Picture picture, int64_t delay_cs) {
    if (any_frame_) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!records_.empty()) records_.back().delay_cs += std::max<int64_t>(delay_cs, 0);
    }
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
    EncodedImage image;
    bool any_same = false;
    if (encoder_.EncodeExact(canvas_.data(), next->data(), width_, rect, &global_, image, any_same)) {
        FrameRecord record;
        record.image = std::move(image.bytes);
        record.image.shrink_to_fit();
        record.transparent = image.transparent;
        record.transparent_index = image.transparent_index;
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(std::move(record));
    } else {
        Dispatch(rect, next->data(), any_same);
    }
    canvas_.swap(*next);
}

void Animation::Dispatch(Rect rect, const uint32_t* after, bool any_same) {
    Job job;
    job.placed = rect;
    job.any_same = any_same;
    job.before.resize(size_t(rect.w) * size_t(rect.h));
    job.after.resize(job.before.size());
    for (int y = 0; y < rect.h; ++y) {
        const size_t from = size_t(rect.y + y) * size_t(width_) + size_t(rect.x);
        std::memcpy(&job.before[size_t(y) * rect.w], &canvas_[from], size_t(rect.w) * 4);
        std::memcpy(&job.after[size_t(y) * rect.w], after + from, size_t(rect.w) * 4);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (helpers_.empty())
        for (int i = 0; i < kHelpers; ++i) helpers_.emplace_back([this, i] { RunHelper(i); });
    job_done_.wait(lock, [this] { return jobs_open_ < kMaxJobs; });
    job.record = records_.size();
    records_.emplace_back();  // filled in by the helper
    jobs_[next_helper_].push_back(std::move(job));
    next_helper_ = (next_helper_ + 1) % kHelpers;
    ++jobs_open_;
    job_ready_.notify_all();
}

void Animation::RunHelper(int helper) {
    FrameEncoder encoder;
    std::deque<Job>& jobs = jobs_[helper];
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        job_ready_.wait(lock, [&] { return stop_ || !jobs.empty(); });
        if (stop_) return;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        EncodedImage image;
        const Rect local{0, 0, job.placed.w, job.placed.h};
        encoder.Reduce(job.before.data(), job.after.data(), job.placed.w, local, job.placed, job.any_same, image);
        image.bytes.shrink_to_fit();
        lock.lock();
        FrameRecord& record = records_[job.record];
        record.image = std::move(image.bytes);
        record.transparent = image.transparent;
        record.transparent_index = image.transparent_index;
        --jobs_open_;
        job_done_.notify_all();
    }
}

void Animation::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    job_done_.wait(lock, [this] { return jobs_open_ == 0; });
}

size_t Animation::image_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.size();
}

std::vector<uint32_t> Animation::global_colors() const {
    std::vector<uint32_t> colors = global_.colors.colors();
    if (!colors.empty()) colors.resize(size_t(global_.entries()), 0xFF000000u);
    return colors;
}

}  // namespace gif
