#include "gif/animation.h"

#include <algorithm>

namespace gif {
namespace {

// Decoded frames are opaque already: a read is cheaper than rewriting them.
void MakeOpaque(std::vector<uint32_t>& pixels) {
    uint32_t all = 0xFFFFFFFFu;
    for (uint32_t p : pixels) all &= p;
    if ((all >> 24) == 0xFF) return;
    for (uint32_t& p : pixels) p |= 0xFF000000u;
}

}  // namespace

Animation::~Animation() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    job_ready_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void Animation::Start(int width, int height) {
    Wait();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    started_ = width_ > 0 && height_ > 0;
    if (pool_) pool_->SetScreenPixels(size_t(width_) * size_t(height_));
    any_frame_ = false;
    canvas_.reset();  // made by the first frame, on the thread that encodes it
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
    written_ = 0;
    resync_ = false;
    global_.colors.Clear();
}

void Animation::Push(image::Picture picture, int64_t delay_cs, bool opaque) {
    AddTime(delay_cs);
    Draw(std::move(picture), opaque);
}

void Animation::AddTime(int64_t delay_cs) {
    if (any_frame_) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!records_.empty()) records_.back().delay_cs += std::max<int64_t>(delay_cs, 0);
    }
    any_frame_ = true;
}

void Animation::Draw(image::Picture picture, bool opaque, int top) {
    if (picture.empty()) return;  // a skipped frame: only its time counts
    if (!started_) {
        Start(std::min(picture.width, 65535), std::min(picture.height, 65535));
        any_frame_ = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (resync_) canvas_.reset();
        resync_ = false;
    }
    if (!canvas_) canvas_ = MakeScreen(std::vector<uint32_t>(size_t(width_) * size_t(height_), 0u));

    Screen next;
    // Only these rows can differ from what is shown now.
    int first_row = 0, rows = height_;
    if (picture.width == width_ && picture.height == height_ && top == 0) {
        if (!opaque) MakeOpaque(picture.pixels);
        next = MakeScreen(std::move(picture.pixels));
    } else {
        // Paste over what is shown now; the rest of the screen stays as it is.
        first_row = std::clamp(top, 0, height_);
        rows = std::min(picture.height, height_ - first_row);
        std::vector<uint32_t> pixels = pool_ ? pool_->Take() : std::vector<uint32_t>();
        pixels.assign(canvas_->begin(), canvas_->end());
        const int w = std::min(picture.width, width_);
        for (int y = 0; y < rows; ++y) {
            const uint32_t* src = &picture.pixels[size_t(y) * picture.width];
            uint32_t* dst = &pixels[size_t(first_row + y) * width_];
            for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
        }
        next = MakeScreen(std::move(pixels));
        if (pool_) pool_->Give(std::move(picture.pixels));
    }

    const uint32_t* before = canvas_->data();
    const size_t skipped = size_t(first_row) * size_t(width_);
    Rect rect = ChangedRect(before + skipped, next->data() + skipped, width_, rows);
    if (rect.empty()) return;
    rect.top += first_row;
    EncodedImage image;
    bool any_same = false;
    if (encoder_.EncodeExact(before, next->data(), width_, rect, &global_, image, any_same)) {
        FrameRecord record;
        record.image = std::move(image.bytes);
        record.image.shrink_to_fit();
        record.transparent = image.transparent;
        record.transparent_index = image.transparent_index;
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(std::move(record));
    } else {
        Dispatch(rect, next, any_same);
    }
    canvas_ = std::move(next);
}

Animation::Screen Animation::MakeScreen(std::vector<uint32_t> pixels) const {
    auto* screen = new std::vector<uint32_t>(std::move(pixels));
    if (!pool_) return Screen(screen);
    return Screen(screen, [pool = pool_](std::vector<uint32_t>* unused) {
        pool->Give(std::move(*unused));
        delete unused;
    });
}

namespace {

// The rectangle's rows out of a screen, packed.
std::vector<uint32_t> CopyRect(const std::vector<uint32_t>& screen, int stride, Rect rect) {
    std::vector<uint32_t> copy;
    copy.reserve(size_t(rect.width) * size_t(rect.height));
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint32_t* row = screen.data() + size_t(y) * size_t(stride) + size_t(rect.left);
        copy.insert(copy.end(), row, row + rect.width);
    }
    return copy;
}

}  // namespace

void Animation::Dispatch(Rect rect, const Screen& after, bool any_same) {
    const size_t screen = size_t(width_) * size_t(height_);
    const size_t pixels = size_t(rect.width) * size_t(rect.height);
    Screen before_pixels = canvas_, after_pixels = after;
    int stride = width_;
    Rect area = rect;
    size_t held = 2 * screen;
    if (pixels * kCopyShare <= screen) {
        before_pixels = std::make_shared<const std::vector<uint32_t>>(CopyRect(*canvas_, width_, rect));
        after_pixels = std::make_shared<const std::vector<uint32_t>>(CopyRect(*after, width_, rect));
        stride = rect.width;
        area = Rect{0, 0, rect.width, rect.height};
        held = 2 * pixels;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (helpers_.empty())
        for (int i = 0; i < kHelpers; ++i) helpers_.emplace_back([this] { RunHelper(); });
    job_done_.wait(lock, [&] {
        return jobs_.empty() || (jobs_.size() < kMaxJobs && jobs_held_ + held <= kMaxJobScreens * screen);
    });
    Job& job = jobs_.emplace_back();
    job.record = written_ + records_.size();
    records_.emplace_back().ready = false;  // filled in by a helper
    job.placed = rect;
    job.any_same = any_same;
    job.before = std::move(before_pixels);
    job.after = std::move(after_pixels);
    job.stride = stride;
    job.area = area;
    job.held = held;
    jobs_held_ += held;
    if (spare_reduced_.empty()) {
        job.reduced = std::make_unique<ReducedImage>();
    } else {
        job.reduced = std::move(spare_reduced_.back());
        spare_reduced_.pop_back();
    }
    job_ready_.notify_all();
}

Animation::Job* Animation::NextStep() {
    // Images are quantized in their order: only the oldest waiting one may
    // go, and only while no other is quantized.
    bool quantize_passed = false;
    for (Job& job : jobs_) {
        if (job.step == Step::Code) return &job;
        if (job.step != Step::Quantize || quantize_passed) continue;
        quantize_passed = true;
        if (!reducing_) return &job;
    }
    return nullptr;
}

void Animation::RunStep(Job& job, LzwWriter& lzw, std::unique_lock<std::mutex>& lock) {
    if (job.step == Step::Quantize) {
        job.step = Step::Quantizing;
        reducing_ = true;
        lock.unlock();
        bool ok = true;
        try {
            reducer_.Quantize(job.before->data(), job.after->data(), job.stride, job.area, job.placed, job.any_same,
                              *job.reduced);
        } catch (const std::exception&) {
            ok = false;
        }
        job.before.reset();  // screens go while no lock is held
        lock.lock();
        job.step = ok ? Step::Code : Step::Failed;
        reducing_ = false;
        job_ready_.notify_all();
        if (ok) return;
    }
    EncodedImage image;
    if (job.step == Step::Code) {
        job.step = Step::Coding;
        lock.unlock();
        try {
            FrameEncoder::Code(*job.reduced, lzw, image);
            image.bytes.shrink_to_fit();
        } catch (const std::exception&) {
            image.bytes.clear();
        }
        job.after.reset();
        lock.lock();
    }
    FrameRecord& record = records_[size_t(job.record - written_)];
    if (image.bytes.empty()) {
        // Out of memory, most likely: the frame is left out, its time kept,
        // and the next frame repaints the whole screen.
        image = FrameEncoder::Transparent(Rect{0, 0, 1, 1});
        resync_ = true;
    }
    record.image = std::move(image.bytes);
    record.transparent = image.transparent;
    record.transparent_index = image.transparent_index;
    record.ready = true;
    job.after.reset();
    if (spare_reduced_.size() < kSpareReduced) spare_reduced_.push_back(std::move(job.reduced));
    jobs_held_ -= job.held;
    jobs_.remove_if([&job](const Job& j) { return &j == &job; });
    job_done_.notify_all();
}

void Animation::RunHelper() {
    LzwWriter lzw;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        Job* job = nullptr;
        job_ready_.wait(lock, [&] { return stop_ || (job = NextStep()) != nullptr; });
        if (stop_) return;
        RunStep(*job, lzw, lock);
        if (image_ready_) {
            lock.unlock();
            image_ready_();
            lock.lock();
        }
    }
}

void Animation::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    job_done_.wait(lock, [this] { return jobs_.empty(); });
}

void Animation::Resync() {
    std::lock_guard<std::mutex> lock(mutex_);
    resync_ = true;
}

bool Animation::WriteFinished(RecordingFile& file) {
    std::vector<uint32_t> global;  // taken once, and only when an image is written
    std::unique_lock<std::mutex> lock(mutex_);
    while (records_.size() > 1 && records_.front().ready) {
        if (global.empty()) global = global_colors();
        // Helpers only touch records that are not ready, and the encoder
        // thread only the newest: the front one may be written unlocked.
        const FrameRecord& front = records_.front();
        lock.unlock();
        const bool ok = file.Append(front, global, width_, height_);
        lock.lock();
        if (!ok) return false;
        records_.pop_front();
        ++written_;
    }
    return true;
}

const FrameRecord* Animation::Newest() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.empty() ? nullptr : &records_.back();
}

size_t Animation::image_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(written_) + records_.size();
}

std::vector<uint32_t> Animation::global_colors() const {
    std::vector<uint32_t> colors = global_.colors.colors();
    if (!colors.empty()) colors.resize(size_t(global_.entries()), 0xFF000000u);
    return colors;
}

}  // namespace gif
