#pragma once
// The frame-by-frame state of one recording: what the viewer shows now and
// the images encoded so far. Push is called from one thread (the encoder
// thread); images that need colour reduction, the slow part, are encoded on
// helper threads meanwhile, as they depend on nothing but their own pixels.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/frame_encoder.h"
#include "gif/gif_writer.h"
#include "image/picture.h"

namespace gif {

class Animation {
public:
    Animation() = default;
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // A zero size takes the size of the first frame.
    void Start(int width, int height);
    // Adds a frame. `delay_cs` is how long the frame before it was shown; it
    // is ignored for the first frame. The picture is placed at (0, 0),
    // clipped to the screen, and treated as opaque. A frame that changes
    // nothing, or an empty picture, lengthens the previous image instead of
    // adding one.
    void Push(image::Picture picture, int64_t delay_cs);
    // Waits for the helper threads; records() is complete afterwards.
    void Wait();

    int width() const { return width_; }
    int height() const { return height_; }
    // The global colour table as built so far, padded to the entries images may use.
    std::vector<uint32_t> global_colors() const;
    std::deque<FrameRecord>& records() { return records_; }
    size_t image_count();

private:
    struct Job {
        size_t record = 0;
        Rect placed;
        bool any_same = false;
        std::vector<uint32_t> before, after;  // the rectangle only, rows packed
    };
    // Reduced images in flight at once: each holds two copies of its area.
    static constexpr size_t kMaxJobs = 2;
    static constexpr int kHelpers = 2;

    void Dispatch(Rect rect, const uint32_t* after, bool any_same);
    void RunHelper(int helper);

    int width_ = 0;
    int height_ = 0;
    bool started_ = false;
    bool any_frame_ = false;
    std::vector<uint32_t> canvas_;  // 0 where nothing has been drawn yet
    std::vector<uint32_t> scratch_;
    FrameEncoder encoder_;
    GlobalPalette global_;

    std::mutex mutex_;  // guards records_ and the job queue
    std::condition_variable job_ready_, job_done_;
    std::deque<FrameRecord> records_;
    // One queue per helper, filled in turn: a helper reuses the palette of
    // its last image, so which helper takes which image must not depend on
    // timing, or the file would.
    std::deque<Job> jobs_[kHelpers];
    size_t next_helper_ = 0;
    size_t jobs_open_ = 0;  // queued or being encoded
    bool stop_ = false;
    std::vector<std::thread> helpers_;
};

}  // namespace gif
