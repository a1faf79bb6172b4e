#pragma once
// The frame-by-frame state of one recording: what the viewer shows now and
// the images encoded but not yet written to the recording file. Push is
// called from one thread (the encoder thread); images that need colour
// reduction, the slow part, are encoded on helper threads meanwhile, as they
// depend on nothing but their own pixels.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/frame_encoder.h"
#include "gif/gif_writer.h"
#include "gif/recording_file.h"
#include "gif/screen_pool.h"
#include "image/picture.h"

namespace gif {

class Animation {
public:
    Animation() = default;
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Where screens go when no longer needed, and where new ones come
    // from; none by default.
    void SetPool(std::shared_ptr<ScreenPool> pool) { pool_ = std::move(pool); }
    // Called on a helper thread whenever it has finished an image.
    void SetImageReady(std::function<void()> ready) { image_ready_ = std::move(ready); }
    void SetQuality(int quality) {
        encoder_.SetQuality(quality);
        reducer_.SetQuality(quality);
    }
    // A zero size takes the size of the first frame.
    void Start(int width, int height);
    // Adds a frame. `delay_cs` is how long the frame before it was shown; it
    // is ignored for the first frame. The picture is placed at (0, 0),
    // clipped to the screen, and treated as opaque. A frame that changes
    // nothing, or an empty picture, lengthens the previous image instead of
    // adding one.
    // `opaque`: every pixel's alpha is 0xFF already, as image::DecodeBmp
    // makes it, which saves a pass over the picture.
    void Push(image::Picture picture, int64_t delay_cs, bool opaque = false);
    // Push in its two steps: the time first, which cannot fail.
    void AddTime(int64_t delay_cs);
    // The picture's rows go to the screen's rows from `top` on (clipped);
    // the screen's other rows stay as they are, and are not compared.
    void Draw(image::Picture picture, bool opaque, int top = 0);
    // Waits for the helper threads; every image is encoded afterwards.
    void Wait();
    // After a frame that could not be encoded: what the viewer shows is no
    // longer known, so the next frame is written whole.
    void Resync();

    // Writes the images whose display time is final (all but the newest) to
    // `file`, in order, as far as they are encoded. False when writing
    // fails; the images stay to be written again.
    bool WriteFinished(RecordingFile& file);
    // The newest image, which WriteFinished keeps back; null if none. Call
    // after Wait.
    const FrameRecord* Newest();

    int width() const { return width_; }
    int height() const { return height_; }
    // The global colour table as built so far, padded to the entries images may use.
    std::vector<uint32_t> global_colors() const;
    size_t image_count();

private:
    // A whole screen, never changed once shown: images in flight read it
    // while the next frames are compared against it.
    using Screen = std::shared_ptr<const std::vector<uint32_t>>;
    // Reduced images take two steps (FrameEncoder::Quantize, then Code):
    // quantizing runs for one image at a time, in their order; coding for
    // any image at any time.
    enum class Step { Quantize, Quantizing, Code, Coding, Failed };
    struct Job {
        uint64_t record = 0;  // its image's number in the animation
        Rect placed;
        bool any_same = false;
        // The pixels before and after, either whole screens or copies of
        // the changed rectangle alone; `area` is that rectangle in them.
        Screen before, after;
        int stride = 0;
        Rect area;
        size_t held = 0;  // pixels the job keeps alive, as counted against kMaxJobScreens
        Step step = Step::Quantize;
        std::unique_ptr<ReducedImage> reduced;
    };
    // Reduced images in flight at once are bounded by the pixels they keep
    // alive (two screens each, or their rectangles' copies): as many
    // screens as three images of the whole screen. Small images queue
    // cheaply behind a large one being quantized, so the frames after it
    // need not wait.
    static constexpr size_t kMaxJobScreens = 6;
    // And by their number: each also keeps a record and its indices.
    static constexpr size_t kMaxJobs = 64;
    // A rectangle up to this share of the screen is copied out of it.
    static constexpr int kCopyShare = 4;
    static constexpr int kHelpers = 2;

    // A screen holding `pixels`, whose storage goes to the pool once unused.
    Screen MakeScreen(std::vector<uint32_t> pixels) const;
    // What a frame changes: `rect` addresses both buffers (rows of
    // `stride` pixels), `placed` is where that is on screen.
    struct Change {
        const uint32_t* before;
        const uint32_t* after;
        int stride;
        Rect rect, placed;
    };
    // Encodes a change with exact colours at once, or hands it to the
    // helpers; `next` gives the whole screen after it, made only when an
    // image needs it.
    void Encode(const Change& change, const std::function<Screen()>& next);
    void Dispatch(Job job);
    void RunHelper();
    // The oldest step a helper may take now, or null. Called with mutex_ held.
    Job* NextStep();
    void RunStep(Job& job, LzwWriter& lzw, std::unique_lock<std::mutex>& lock);

    int width_ = 0;
    int height_ = 0;
    bool started_ = false;
    bool any_frame_ = false;
    std::shared_ptr<ScreenPool> pool_;
    std::function<void()> image_ready_;
    Screen canvas_;  // what the viewer shows: 0 where nothing has been drawn yet
    FrameEncoder encoder_;
    GlobalPalette global_;

    std::mutex mutex_;  // guards records_ and the jobs
    std::condition_variable job_ready_, job_done_;
    std::deque<FrameRecord> records_;  // not yet written, oldest first
    uint64_t written_ = 0;             // images written before records_.front()
    bool resync_ = false;              // a helper could not encode an image
    std::list<Job> jobs_;  // in the order of their images; a job leaves once coded
    size_t jobs_held_ = 0;  // pixels the jobs keep alive
    // One quantizer for every reduced image, so that each may reuse the
    // palette of the image just before it: consecutive screens share the
    // most colours. (Two taking turns rebuilt more often: on a page scroll
    // 15% more CPU for the same quality.) A recording needs a few
    // milliseconds of it per frame; coding runs beside it.
    FrameEncoder reducer_;
    bool reducing_ = false;
    // Their buffers, for the next jobs; no more than the large images in
    // flight need, so that a burst of small ones leaves nothing behind.
    static constexpr size_t kSpareReduced = 3;
    std::vector<std::unique_ptr<ReducedImage>> spare_reduced_;
    bool stop_ = false;
    std::vector<std::thread> helpers_;
};

}  // namespace gif
