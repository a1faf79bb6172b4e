#include "gif/animation.h"

#include <algorithm>
#include <atomic>

namespace gif {
namespace {

// Decoded frames are opaque already: a read is cheaper than rewriting them.
void MakeOpaque(std::vector<uint32_t>& pixels) {
    uint32_t all = 0xFFFFFFFFu;
    for (uint32_t p : pixels) all &= p;
    if ((all >> 24) == 0xFF) return;
    for (uint32_t& p : pixels) p |= 0xFF000000u;
}

// The rectangle's rows, packed.
std::vector<uint32_t> CopyRect(const uint32_t* pixels, int stride, Rect rect) {
    std::vector<uint32_t> copy;
    copy.reserve(size_t(rect.width) * size_t(rect.height));
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint32_t* row = pixels + size_t(y) * size_t(stride) + size_t(rect.left);
        copy.insert(copy.end(), row, row + rect.width);
    }
    return copy;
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

    if (picture.width == width_ && picture.height == height_ && top == 0) {
        if (!opaque) MakeOpaque(picture.pixels);
        Screen next = MakeScreen(std::move(picture.pixels));
        Change change{canvas_->data(), next->data(), width_, {}, {}};
        change.rect = change.placed = ChangedRect(change.before, change.after, width_, height_);
        if (!change.rect.empty()) Encode(change, [&] { return next; });
        canvas_ = std::move(next);
        return;
    }

    // Rows over what is shown now, from `top` on; the rest of the screen
    // stays as it is and is not compared.
    const int first_row = std::clamp(top, 0, height_);
    const int rows = std::min(picture.height, height_ - first_row);
    if (!opaque || picture.width != width_) {
        // As wide as the screen, opaque, what is shown where it ends.
        const int w = std::min(picture.width, width_);
        std::vector<uint32_t> band(size_t(width_) * size_t(rows));
        for (int y = 0; y < rows; ++y) {
            const uint32_t* src = picture.row(y);
            uint32_t* dst = &band[size_t(y) * width_];
            for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
            const uint32_t* shown = canvas_->data() + size_t(first_row + y) * width_;
            std::copy(shown + w, shown + width_, dst + w);
        }
        if (pool_) pool_->Give(std::move(picture.pixels));
        picture.pixels = std::move(band);
        picture.width = width_;
        picture.height = rows;
    }
    const auto band = picture.pixels.begin(), band_end = band + ptrdiff_t(rows) * width_;
    // Written only while no image in flight holds this screen (see below).
    uint32_t* shown = const_cast<uint32_t*>(canvas_->data()) + size_t(first_row) * width_;
    Change change{shown, picture.pixels.data(), width_, {}, {}};
    change.rect = change.placed = ChangedRect(change.before, change.after, width_, rows);
    change.placed.top += first_row;
    Screen next;
    if (!change.rect.empty()) {
        Encode(change, [&] {
            // An image in flight that needs whole screens keeps the shown
            // one as it is: the next is a copy with the rows drawn in.
            std::vector<uint32_t> pixels = pool_ ? pool_->Take() : std::vector<uint32_t>();
            pixels.assign(canvas_->begin(), canvas_->end());
            std::copy(band, band_end, pixels.begin() + ptrdiff_t(first_row) * width_);
            next = MakeScreen(std::move(pixels));
            return next;
        });
    }
    if (next) {
        canvas_ = std::move(next);
    } else if (!change.rect.empty()) {
        // An image in flight that held the screen may have let go of it on a
        // helper only just now: its reads come before these writes (the
        // fence pairs with the release of its reference). One that still
        // holds it keeps it as it is.
        if (canvas_.use_count() > 1) canvas_ = MakeScreen(std::vector<uint32_t>(canvas_->begin(), canvas_->end()));
        std::atomic_thread_fence(std::memory_order_acquire);
        std::copy(band, band_end, const_cast<uint32_t*>(canvas_->data()) + size_t(first_row) * width_);
    }
    if (pool_) pool_->Give(std::move(picture.pixels));
}

void Animation::Encode(const Change& change, const std::function<Screen()>& next) {
    EncodedImage image;
    bool any_same = false;
    if (encoder_.EncodeExact(change.before, change.after, change.stride, change.rect, change.placed, &global_, image,
                             any_same)) {
        FrameRecord record;
        record.image = std::move(image.bytes);
        record.image.shrink_to_fit();
        record.transparent = image.transparent;
        record.transparent_index = image.transparent_index;
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(std::move(record));
        return;
    }
    // Small images take copies of their rectangle: they queue cheaply, and
    // leave the screens free to be drawn on.
    const size_t screen = size_t(width_) * size_t(height_);
    const size_t pixels = size_t(change.rect.width) * size_t(change.rect.height);
    Job job;
    job.placed = change.placed;
    job.any_same = any_same;
    if (pixels * kCopyShare <= screen) {
        job.before = std::make_shared<const std::vector<uint32_t>>(CopyRect(change.before, change.stride, change.rect));
        job.after = std::make_shared<const std::vector<uint32_t>>(CopyRect(change.after, change.stride, change.rect));
        job.stride = change.rect.width;
        job.area = Rect{0, 0, change.rect.width, change.rect.height};
        job.held = 2 * pixels;
    } else {
        job.before = canvas_;
        job.after = next();
        job.stride = width_;
        job.area = change.placed;
        job.held = 2 * screen;
    }
    Dispatch(std::move(job));
}

Animation::Screen Animation::MakeScreen(std::vector<uint32_t> pixels) const {
    auto* screen = new std::vector<uint32_t>(std::move(pixels));
    if (!pool_) return Screen(screen);
    return Screen(screen, [pool = pool_](std::vector<uint32_t>* unused) {
        pool->Give(std::move(*unused));
        delete unused;
    });
}

void Animation::Dispatch(Job job) {
    const size_t screen = size_t(width_) * size_t(height_);
    std::unique_lock<std::mutex> lock(mutex_);
    if (helpers_.empty())
        for (int i = 0; i < kHelpers; ++i) helpers_.emplace_back([this] { RunHelper(); });
    job_done_.wait(lock, [&] {
        return jobs_.empty() || (jobs_.size() < kMaxJobs && jobs_held_ + job.held <= kMaxJobScreens * screen);
    });
    job.record = written_ + records_.size();
    records_.emplace_back().ready = false;  // filled in by a helper
    jobs_held_ += job.held;
    if (spare_reduced_.empty()) {
        job.reduced = std::make_unique<ReducedImage>();
    } else {
        job.reduced = std::move(spare_reduced_.back());
        spare_reduced_.pop_back();
    }
    jobs_.push_back(std::move(job));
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
