#pragma once
// A recording kept in a file as it is made. After every Append the file is
// a complete GIF of the frames so far, so that a recording cut short by a
// crash or a power cut can still be opened.
//
// Layout: the header with a 256-entry global colour table (the table only
// grows, and is rewritten in place), an application extension marking the
// file as a recording of ours and whether it was saved, the loop and
// comment extensions, the frames, the trailer.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/frame_timing.h"
#include "gif/gif_writer.h"
#include "platform/file_io.h"

namespace gif {

class RecordingFile {
public:
    // Lays out the start of the file. `file` outlives this object's use of it.
    bool Start(platform::RandomAccessFile& file, const GifHeaderInfo& header);
    // Adds a frame whose time is final. `global` holds the global colours so
    // far, `width` and `height` the animation's size.
    bool Append(const FrameRecord& frame, const std::vector<uint32_t>& global, int width, int height);
    // Writes the newest frame (null: a transparent frame of the whole
    // screen), shown `tail` longer, after the appended ones and ends the
    // file. An Append afterwards writes over it.
    bool Seal(const FrameRecord* last, int64_t tail, const std::vector<uint32_t>& global, int width, int height);
    // Marks the file as saved elsewhere: no recovery needed.
    bool MarkSaved(bool saved);
    // The file as it is saved, valid until the next call: a header sized for
    // `global`, then the sealed frames as written.
    std::unique_ptr<platform::ByteSource> Finished(const GifHeaderInfo& header, const std::vector<uint32_t>& global,
                                                   int width, int height) const;

    platform::RandomAccessFile* file() const { return file_; }
    // Moves to another file holding the same bytes (see MoveTo in the encoder).
    void Rebind(platform::RandomAccessFile& file) { file_ = &file; }

private:
    bool WriteHeader(const std::vector<uint32_t>& global, int width, int height);
    bool WriteFrame(uint64_t at, const FrameRecord& frame, const std::vector<uint16_t>& delays, uint64_t& end);

    platform::RandomAccessFile* file_ = nullptr;
    uint64_t body_ = 0;      // where the frames start
    uint64_t appended_ = 0;  // end of the appended frames
    uint64_t sealed_ = 0;    // end of the sealed file, trailer excluded; 0 if not sealed
    DelayPlanner planner_;
    size_t header_colors_ = 0;
    int header_width_ = -1, header_height_ = -1;
    bool saved_ = false;
    std::chrono::steady_clock::time_point last_flush_{};
    std::vector<uint8_t> glue_;
};

// What is in a recording file found on disk.
struct FoundRecording {
    bool ours = false;      // a recording file of ours at all
    bool saved = false;     // it was saved before the program ended
    int frames = 0;         // complete frames in it
    uint64_t complete = 0;  // bytes up to the end of the last complete frame
};
FoundRecording InspectRecording(const platform::RandomAccessFile& file);
// The GIF of the complete frames of a found recording, valid while `file` is.
std::unique_ptr<platform::ByteSource> RecoveredGif(const platform::RandomAccessFile& file, const FoundRecording& found);

}  // namespace gif
