#include "gif/gif_encoder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/animation.h"
#include "gif/memory_file.h"
#include "gif/recording_file.h"
#include "image/bmp.h"

namespace gif {
namespace {

// Frames waiting for the encoder thread. Small, so that memory stays flat
// when the encoder falls behind: AddFrame then waits.
constexpr size_t kQueueDepth = 3;
// Screens kept for reuse: one per frame is freed as one is decoded.
constexpr size_t kSpareScreens = 2;
// Display time of the newest frame when Finish was not called.
constexpr int64_t kDefaultLastDelayCs = 10;

}  // namespace

const char* StatusText(Status s) {
    switch (s) {
        case Status::Ok: return "ok";
        case Status::NotBegun: return "no animation begun";
        case Status::BadImage: return "frame is not a readable image";
        case Status::FrameFailed: return "a frame could not be encoded";
        case Status::ScratchFailed: return "the recording file could not be written";
        case Status::WriteFailed: return "file could not be written";
        case Status::TargetExists: return "a file is there already";
    }
    return "unknown status";
}

struct GifEncoder::Impl {
    struct Job {
        image::Picture picture;
        int64_t delay_cs;
        bool opaque;  // as decoded by image::DecodeBmp
        int top;      // the screen row the picture's first row goes to
    };

    FileDecoder decoder;
    FileSink sink;
    std::function<void(uint64_t)> frame_hook;

    // Caller side.
    GifHeaderInfo header;
    bool begun = false;
    Status error = Status::Ok;
    platform::FileError save_error = platform::FileError::None;
    uint64_t frames_in = 0;
    bool have_tail = false;
    int64_t tail_cs = 0;

    // Shared with the encoder thread.
    std::mutex mutex;
    std::condition_variable work_ready, space_free, idle;
    std::deque<Job> queue;
    bool busy = false;
    bool stop = false;
    bool write_pending = false;  // see ImageReady
    std::thread worker;
    std::shared_ptr<ScreenPool> pool = std::make_shared<ScreenPool>(kSpareScreens);
    std::unique_ptr<Animation> animation;  // from Begin on; caller touches it only while the thread is idle
    // Where the images go; touched by the encoder thread, and by the caller
    // only while that is idle.
    std::unique_ptr<platform::RandomAccessFile> scratch;
    std::unique_ptr<platform::RandomAccessFile> abandoned;  // a scratch file that failed, kept for recovery
    RecordingFile out;
    // The encoder thread writes images out while a helper's image may wake it
    // during a Save: one writer at a time.
    std::mutex file_mutex;
    uint64_t frames_pushed = 0;
    // Set by the encoder thread, read by the caller.
    std::atomic<bool> frame_failed{false}, scratch_failed{false};

    ~Impl() {
        StopWorker();
        DropFiles();
    }

    void DropFiles() {
        if (scratch) scratch->Remove();
        if (abandoned) abandoned->Remove();
        scratch.reset();
        abandoned.reset();
    }

    void OpenScratch(const GifHeaderInfo& h) {
        try {
            if (sink.create_scratch) scratch = sink.create_scratch();
        } catch (const std::exception&) {
            scratch.reset();
        }
        if (scratch && out.Start(*scratch, h)) return;
        if (scratch) scratch->Remove();
        scratch = std::make_unique<MemoryFile>();
        out.Start(*scratch, h);
    }

    // The recording file cannot be written (a full disk, a lost drive): the
    // recording goes on in memory, starting from what the file holds. The
    // file stays as it is, a GIF of the frames so far, until Reset.
    bool MoveToMemory() {
        scratch_failed = true;
        if (dynamic_cast<MemoryFile*>(scratch.get())) return false;
        try {
            auto memory = std::make_unique<MemoryFile>();
            platform::FileRangeSource what_it_holds(*scratch, 0, scratch->Size());
            if (platform::WriteAll(what_it_holds, *memory) != platform::FileError::None) return false;
            if (abandoned) abandoned->Remove();
            abandoned = std::move(scratch);
            scratch = std::move(memory);
            out.Rebind(*scratch);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Writes the images whose time is final; on a failing file, to memory.
    bool WriteOut() {
        if (animation->WriteFinished(out)) return true;
        return MoveToMemory() && animation->WriteFinished(out);
    }

    std::unique_ptr<Animation> NewAnimation() {
        auto a = std::make_unique<Animation>();
        a->SetPool(pool);
        a->SetImageReady([this] { ImageReady(); });
        return a;
    }

    image::Picture Spare() {
        image::Picture picture;
        picture.pixels = pool->Take();
        return picture;
    }

    void StartWorker() {
        stop = false;
        worker = std::thread([this] { Run(); });
    }

    void StopWorker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            queue.clear();
        }
        work_ready.notify_all();
        space_free.notify_all();
        if (worker.joinable()) worker.join();
    }

    // An image finished on a helper thread: the encoder thread writes it
    // out even if no frame follows for a while (a still screen).
    void ImageReady() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            write_pending = true;
        }
        work_ready.notify_one();
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work_ready.wait(lock, [this] { return stop || !queue.empty() || write_pending; });
            if (stop) return;
            if (queue.empty()) {
                write_pending = false;
                busy = true;
                lock.unlock();
                Write();
                lock.lock();
                busy = false;
                if (queue.empty()) idle.notify_all();
                continue;
            }
            Job job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            space_free.notify_one();
            lock.unlock();
            Encode(std::move(job));
            lock.lock();
            busy = false;
            if (queue.empty()) idle.notify_all();
        }
    }

    // A frame that cannot be encoded (out of memory) is left out; its time
    // stays with the frame before it. The recording goes on.
    void Encode(Job job) {
        animation->AddTime(job.delay_cs);
        try {
            const uint64_t number = frames_pushed++;
            if (frame_hook) frame_hook(number);
            animation->Draw(std::move(job.picture), job.opaque, job.top);
        } catch (const std::exception&) {
            frame_failed = true;
            animation->Resync();
        }
        Write();
    }

    void Write() {
        std::lock_guard<std::mutex> hold(file_mutex);
        try {
            WriteOut();
        } catch (const std::exception&) {
            scratch_failed = true;
        }
    }

    void Enqueue(image::Picture picture, int64_t delay_cs, bool opaque, int top) {
        std::unique_lock<std::mutex> lock(mutex);
        space_free.wait(lock, [this] { return queue.size() < kQueueDepth; });
        queue.push_back(Job{std::move(picture), delay_cs, opaque, top});
        work_ready.notify_one();
    }

    void WaitIdle() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return queue.empty() && !busy; });
    }

    Status Fail(Status s) {
        if (error == Status::Ok) error = s;
        return s;
    }

    Status Check() const { return begun ? Status::Ok : Status::NotBegun; }

    // A frame that cannot be read is left out, but the time it stood for
    // still passes: the frame before it stays on screen that much longer.
    Status Skip(const GifFrameInfo& info) {
        Add(info, image::Picture{}, true);
        return Fail(Status::BadImage);
    }

    Status AddDecoded(const GifFrameInfo& info, image::Picture picture, bool opaque, int top = 0) {
        if (Status s = Check(); s != Status::Ok) return Fail(s);
        if (picture.empty() || picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
            return Skip(info);
        return Add(info, std::move(picture), opaque, top);
    }

    Status Add(const GifFrameInfo& info, image::Picture picture, bool opaque, int top = 0) {
        ++frames_in;
        have_tail = false;
        Enqueue(std::move(picture), info.delay_cs, opaque, top);
        return Status::Ok;
    }
};

GifEncoder::GifEncoder() : impl_(std::make_unique<Impl>()) {}
GifEncoder::~GifEncoder() = default;

void GifEncoder::SetFileDecoder(FileDecoder decoder) { impl_->decoder = std::move(decoder); }
void GifEncoder::SetFileSink(FileSink sink) { impl_->sink = std::move(sink); }

void GifEncoder::Reset() {
    Impl& d = *impl_;
    d.StopWorker();
    d.header = GifHeaderInfo{};
    d.begun = false;
    d.error = Status::Ok;
    d.save_error = platform::FileError::None;
    d.frame_failed = d.scratch_failed = false;
    d.frames_in = 0;
    d.have_tail = false;
    d.tail_cs = 0;
    d.animation.reset();
    d.DropFiles();
    d.pool->Clear();
}

Status GifEncoder::Begin(const GifHeaderInfo& header) {
    Impl& d = *impl_;
    d.StopWorker();
    d.DropFiles();
    d.header = header;
    d.frames_in = 0;
    d.frames_pushed = 0;
    d.have_tail = false;
    d.animation = d.NewAnimation();
    if (header.quality >= 0) d.animation->SetQuality(header.quality);
    d.pool->Clear();
    d.animation->Start(header.width, header.height);
    d.OpenScratch(header);
    d.begun = true;
    d.StartWorker();
    return Status::Ok;
}

Status GifEncoder::AddFrame(const GifFrameInfo& info, const uint8_t* bmp, size_t size) {
    Impl& d = *impl_;
    if (Status s = d.Check(); s != Status::Ok) return d.Fail(s);
    image::Picture picture = d.Spare();
    if (!image::DecodeBmp(bmp, size, picture)) return d.Skip(info);
    return d.Add(info, std::move(picture), true);
}

Status GifEncoder::AddFrameFromFile(const GifFrameInfo& info, const std::string& path) {
    Impl& d = *impl_;
    if (Status s = d.Check(); s != Status::Ok) return d.Fail(s);
    std::optional<image::Picture> picture;
    if (d.decoder) picture = d.decoder(path);
    if (!picture || picture->empty()) return d.Skip(info);
    return d.Add(info, std::move(*picture), false);
}

Status GifEncoder::AddPicture(const GifFrameInfo& info, image::Picture picture) {
    return impl_->AddDecoded(info, std::move(picture), false);
}

Status GifEncoder::AddOpaquePicture(const GifFrameInfo& info, image::Picture picture) {
    return impl_->AddDecoded(info, std::move(picture), true);
}

Status GifEncoder::AddOpaqueRows(const GifFrameInfo& info, image::Picture rows, int first_row) {
    // An empty band is a frame that changes nothing: only its time counts.
    if (rows.empty() && impl_->begun) return impl_->Add(info, image::Picture{}, true);
    return impl_->AddDecoded(info, std::move(rows), true, first_row);
}

Status GifEncoder::Finish(int64_t last_delay_cs) {
    Impl& d = *impl_;
    if (Status s = d.Check(); s != Status::Ok) return d.Fail(s);
    d.have_tail = true;
    d.tail_cs = last_delay_cs;
    return Status::Ok;
}

Status GifEncoder::Save(const std::string& path, platform::Existing existing) {
    Impl& d = *impl_;
    if (Status s = d.Check(); s != Status::Ok) return d.Fail(s);
    d.WaitIdle();
    d.animation->Wait();
    d.pool->Clear();  // a saved recording keeps no spare screens

    const int64_t tail = d.have_tail ? std::max<int64_t>(d.tail_cs, 0) : kDefaultLastDelayCs;
    int width = d.animation->width(), height = d.animation->height();
    std::vector<uint32_t> global;
    std::lock_guard<std::mutex> hold(d.file_mutex);
    try {
        if (!d.WriteOut()) return d.Fail(Status::ScratchFailed);
        const FrameRecord* newest = d.animation->Newest();
        if (newest) {
            global = d.animation->global_colors();
        } else if (width == 0 || height == 0) {
            width = height = 1;  // decoders refuse a file without images: one transparent pixel
        }
        if (!d.out.Seal(newest, tail, global, width, height) &&
            !(d.MoveToMemory() && d.out.Seal(newest, tail, global, width, height)))
            return d.Fail(Status::ScratchFailed);
    } catch (const std::exception&) {
        return d.Fail(Status::ScratchFailed);
    }

    if (!d.sink.write_file) return d.Fail(Status::WriteFailed);
    GifHeaderInfo header = d.header;
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    platform::FileError e = platform::FileError::Other;
    try {
        e = d.sink.write_file(path, *d.out.Finished(header, global, width, height), existing);
    } catch (const std::exception&) {
    }
    if (e == platform::FileError::Exists && existing == platform::Existing::Keep) return Status::TargetExists;
    if (e != platform::FileError::None) {
        d.save_error = e;
        return d.Fail(Status::WriteFailed);
    }
    d.out.MarkSaved(true);
    return Status::Ok;
}

platform::FileError GifEncoder::save_error() const { return impl_->save_error; }

std::string GifEncoder::scratch_path() const { return impl_->scratch ? impl_->scratch->Path() : std::string(); }

void GifEncoder::SetFrameHook(std::function<void(uint64_t)> hook) { impl_->frame_hook = std::move(hook); }

image::Picture GifEncoder::SparePicture() { return impl_->Spare(); }

bool GifEncoder::begun() const { return impl_->begun; }
uint64_t GifEncoder::frames_in() const { return impl_->frames_in; }

uint64_t GifEncoder::frames_out() const {
    if (!impl_->begun) return 0;
    impl_->WaitIdle();
    return impl_->animation->image_count();
}

Status GifEncoder::error() const {
    const Impl& d = *impl_;
    if (d.error != Status::Ok) return d.error;
    if (d.scratch_failed) return Status::ScratchFailed;
    if (d.frame_failed) return Status::FrameFailed;
    return Status::Ok;
}

}  // namespace gif
