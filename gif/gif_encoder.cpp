#include "gif/gif_encoder.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/animation.h"
#include "gif/frame_encoder.h"
#include "gif/gif_writer.h"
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
constexpr const char* kTempSuffix = ".part";

bool DecodeBmpFile(const std::string& path, image::Picture& picture) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok && image::DecodeBmp(bytes.data(), bytes.size(), picture);
}

}  // namespace

std::vector<uint8_t> JoinSpans(const ByteSpans& parts) {
    size_t total = 0;
    for (const ByteSpan& part : parts) total += part.size;
    std::vector<uint8_t> joined;
    joined.reserve(total);
    for (const ByteSpan& part : parts) joined.insert(joined.end(), part.data, part.data + part.size);
    return joined;
}

const char* StatusText(Status s) {
    switch (s) {
        case Status::Ok: return "ok";
        case Status::NotBegun: return "no animation begun";
        case Status::BadImage: return "frame is not a readable image";
        case Status::SizeMismatch: return "frame size cannot be placed";
        case Status::WriteFailed: return "file could not be written";
    }
    return "unknown status";
}

struct GifEncoder::Impl {
    struct Job {
        image::Picture picture;
        int64_t delay_cs;
        bool opaque;  // as decoded by image::DecodeBmp
    };

    FileDecoder decoder;
    FileSink sink = DefaultFileSink();

    // Caller side.
    GifHeaderInfo header;
    bool begun = false;
    Status error = Status::Ok;
    uint64_t frames_in = 0;
    bool have_tail = false;
    int64_t tail_cs = 0;

    // Shared with the encoder thread.
    std::mutex mutex;
    std::condition_variable work_ready, space_free, idle;
    std::deque<Job> queue;
    bool busy = false;
    bool stop = false;
    std::thread worker;
    std::shared_ptr<ScreenPool> pool = std::make_shared<ScreenPool>(kSpareScreens);
    std::unique_ptr<Animation> animation;  // from Begin on; caller touches it only while the thread is idle

    ~Impl() { StopWorker(); }

    std::unique_ptr<Animation> NewAnimation() {
        auto a = std::make_unique<Animation>();
        a->SetPool(pool);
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

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work_ready.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop) return;
            Job job = std::move(queue.front());
            queue.pop_front();
            busy = true;
            space_free.notify_one();
            lock.unlock();
            animation->Push(std::move(job.picture), job.delay_cs, job.opaque);
            lock.lock();
            busy = false;
            if (queue.empty()) idle.notify_all();
        }
    }

    void Enqueue(image::Picture picture, int64_t delay_cs, bool opaque) {
        std::unique_lock<std::mutex> lock(mutex);
        space_free.wait(lock, [this] { return queue.size() < kQueueDepth; });
        queue.push_back(Job{std::move(picture), delay_cs, opaque});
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

    Status AddDecoded(const GifFrameInfo& info, image::Picture picture, bool opaque) {
        if (Status s = Check(); s != Status::Ok) return Fail(s);
        if (picture.empty() || picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
            return Skip(info);
        return Add(info, std::move(picture), opaque);
    }

    Status Add(const GifFrameInfo& info, image::Picture picture, bool opaque) {
        ++frames_in;
        have_tail = false;
        Enqueue(std::move(picture), info.delay_cs, opaque);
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
    d.frames_in = 0;
    d.have_tail = false;
    d.tail_cs = 0;
    d.animation.reset();
    d.pool->Clear();
}

Status GifEncoder::Begin(const GifHeaderInfo& header) {
    Impl& d = *impl_;
    d.StopWorker();
    d.header = header;
    d.frames_in = 0;
    d.have_tail = false;
    d.animation = d.NewAnimation();
    if (header.quality >= 0) d.animation->SetQuality(header.quality);
    d.pool->Clear();
    d.animation->Start(header.width, header.height);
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
    if (d.decoder) {
        picture = d.decoder(path);
    } else {
        picture = d.Spare();
        if (!DecodeBmpFile(path, *picture)) picture.reset();
    }
    if (!picture || picture->empty()) return d.Skip(info);
    return d.Add(info, std::move(*picture), !d.decoder);
}

Status GifEncoder::AddPicture(const GifFrameInfo& info, image::Picture picture) {
    return impl_->AddDecoded(info, std::move(picture), false);
}

Status GifEncoder::AddOpaquePicture(const GifFrameInfo& info, image::Picture picture) {
    return impl_->AddDecoded(info, std::move(picture), true);
}

Status GifEncoder::Finish(int64_t last_delay_cs) {
    Impl& d = *impl_;
    if (Status s = d.Check(); s != Status::Ok) return d.Fail(s);
    d.have_tail = true;
    d.tail_cs = last_delay_cs;
    return Status::Ok;
}

Status GifEncoder::Save(const std::string& path) {
    Impl& d = *impl_;
    if (Status s = d.Check(); s != Status::Ok) return d.Fail(s);
    d.WaitIdle();
    d.animation->Wait();
    d.pool->Clear();  // a saved recording keeps no spare screens

    const int64_t tail = d.have_tail ? std::max<int64_t>(d.tail_cs, 0) : kDefaultLastDelayCs;
    GifHeaderInfo header = d.header;
    header.width = uint16_t(d.animation->width());
    header.height = uint16_t(d.animation->height());
    GifPieces file;
    std::deque<FrameRecord> placeholder;
    std::deque<FrameRecord>& records = d.animation->records();
    if (records.empty()) {
        // Decoders refuse a file without images: one transparent screen.
        placeholder.resize(1);
        const EncodedImage image =
            FrameEncoder::Transparent(Rect{0, 0, std::max<int>(header.width, 1), std::max<int>(header.height, 1)});
        if (header.width == 0 || header.height == 0) header.width = header.height = 1;
        placeholder[0].image = image.bytes;
        placeholder[0].transparent = true;
        placeholder[0].delay_cs = tail;
        WriteGif(header, {}, placeholder, file);
    } else {
        records.back().delay_cs += tail;
        WriteGif(header, d.animation->global_colors(), records, file);
        records.back().delay_cs -= tail;
    }

    const std::string temp = path + kTempSuffix;
    if (!d.sink.write_file || !d.sink.replace_file) return d.Fail(Status::WriteFailed);
    if (!d.sink.write_file(temp, file.parts)) {
        if (d.sink.remove_file) d.sink.remove_file(temp);
        return d.Fail(Status::WriteFailed);
    }
    if (!d.sink.replace_file(temp, path)) {
        if (d.sink.remove_file) d.sink.remove_file(temp);
        return d.Fail(Status::WriteFailed);
    }
    return Status::Ok;
}

image::Picture GifEncoder::SparePicture() { return impl_->Spare(); }

bool GifEncoder::begun() const { return impl_->begun; }
uint64_t GifEncoder::frames_in() const { return impl_->frames_in; }

uint64_t GifEncoder::frames_out() const {
    if (!impl_->begun) return 0;
    impl_->WaitIdle();
    return impl_->animation->image_count();
}

Status GifEncoder::error() const { return impl_->error; }

}  // namespace gif
