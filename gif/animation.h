#pragma once
// The frame-by-frame state of one recording: what the viewer shows now and
// the images encoded so far. Single-threaded; the encoder thread owns it.
#include <cstdint>
#include <vector>

#include "gif/frame_encoder.h"
#include "gif/gif_writer.h"
#include "image/picture.h"

namespace gif {

class Animation {
public:
    // A zero size takes the size of the first frame.
    void Start(int width, int height);
    // Adds a frame. `delay_cs` is how long the frame before it was shown; it
    // is ignored for the first frame. The picture is placed at (0, 0),
    // clipped to the screen, and treated as opaque. A frame that changes
    // nothing, or an empty picture, lengthens the previous image instead of
    // adding one.
    void Push(image::Picture picture, int64_t delay_cs);

    int width() const { return width_; }
    int height() const { return height_; }
    // The global colour table as built so far, padded to the entries images may use.
    std::vector<uint32_t> global_colors() const;
    const std::vector<FrameRecord>& records() const { return records_; }
    std::vector<FrameRecord>& records() { return records_; }

private:
    int width_ = 0;
    int height_ = 0;
    bool started_ = false;
    bool any_frame_ = false;
    std::vector<uint32_t> canvas_;  // 0 where nothing has been drawn yet
    std::vector<uint32_t> scratch_;
    FrameEncoder encoder_;
    GlobalPalette global_;
    std::vector<FrameRecord> records_;
};

}  // namespace gif
