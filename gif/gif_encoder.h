#pragma once
// GifEncoder: builds one animated GIF89a from a stream of frames.
//
// Usage per recording: Reset(), Begin(header), AddFrame(...) any number of
// times, Finish(last_delay_cs), then Save(path) any number of times.
//
// Timing: the delay handed over with a frame is how long the frame before it
// stayed on screen. The encoder therefore holds the newest frame back until the
// next AddFrame (or Finish) tells it how long that frame lasted. The delay given
// with the very first frame has no frame to apply to and is ignored.
//
// AddFrame returns at once: diffing and LZW run on an encoder thread. Each
// image goes into the recording file (see FileSink) as soon as its time is
// known, so memory stays flat however long the recording, and a recording
// cut short by a crash is still a GIF on disk. Save waits for pending work,
// then writes the GIF from the recording file to a new file moved into
// place in one step, so a failed save never leaves a truncated GIF.
//
// Errors are remembered (error() reports the first one until the next Reset())
// but never block later calls: a bad frame is skipped and the recording goes
// on, and a failed Save can be retried under another path. A recorder must not
// lose a whole recording to one unreadable frame or one full disk.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "image/picture.h"
#include "platform/file_io.h"

namespace gif {

struct GifHeaderInfo {
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t flags = 1;      // bit 0: loop forever (NETSCAPE2.0 extension)
    std::string comment;   // bytes written as they stand (the caller encodes them)
    int quality = -1;      // 0..100 (FrameEncoder::SetQuality); -1: the default, which recordings keep
};

struct GifFrameInfo {
    // Hundredths of a second. Wider than the 16-bit field of the file: delays
    // over 65535 are split across continuation frames instead of wrapping.
    int64_t delay_cs = 60;
};

enum class Status {
    Ok,
    NotBegun,        // AddFrame/Finish/Save before Begin
    BadImage,        // bytes or file that do not decode to a picture
    FrameFailed,     // a frame could not be encoded (out of memory): left out, its time kept
    ScratchFailed,   // the recording file could not be written: kept in memory from then on
    WriteFailed,     // the file could not be written or moved into place
    TargetExists,    // Save with Existing::Keep found a file at the path
};

const char* StatusText(Status s);

// Turns an image file (for example a JPEG) into a picture. Supplied by the
// caller so that this library needs no OS or codec of its own.
using FileDecoder = std::function<std::optional<image::Picture>(const std::string& path)>;

// Where a recording is kept while it is made, and how a finished file is
// written: supplied by the caller, so that this library knows no operating
// system.
struct FileSink {
    // A new, unique file for the recording being made. Without one (null,
    // or no function) the recording is kept in memory.
    std::function<std::unique_ptr<platform::RandomAccessFile>()> create_scratch;
    // Writes all of `bytes` as the file at `path`, under a temporary name
    // moved into place when complete; FileError::None on success.
    std::function<platform::FileError(const std::string& path, platform::ByteSource& bytes,
                                      platform::Existing existing)>
        write_file;
};

class GifEncoder {
public:
    GifEncoder();
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    void SetFileDecoder(FileDecoder decoder);
    void SetFileSink(FileSink sink);

    // Drops every frame and the header; the encoder holds nothing afterwards.
    void Reset();
    // Starts an empty animation of the header's size with its comment.
    Status Begin(const GifHeaderInfo& header);
    // Appends a frame from BMP file bytes. Frames smaller or larger than the
    // logical screen are placed at (0, 0) and clipped to it.
    Status AddFrame(const GifFrameInfo& info, const uint8_t* bmp, size_t size);
    // Appends a frame from an image file, decoded by the FileDecoder.
    Status AddFrameFromFile(const GifFrameInfo& info, const std::string& path);
    // Appends a frame already decoded.
    Status AddPicture(const GifFrameInfo& info, image::Picture picture);
    // The same for a picture whose pixels are all opaque already (alpha
    // 0xFF, as image::DecodeBmp leaves them): saves a pass over it.
    Status AddOpaquePicture(const GifFrameInfo& info, image::Picture picture);
    // A frame that differs from the one before at most in the screen's rows
    // from `first_row` on that `rows` covers: the rows, opaque, as wide as
    // the screen. The other rows stay as they are and cost nothing.
    Status AddOpaqueRows(const GifFrameInfo& info, image::Picture rows, int first_row);
    // An empty picture that may hold the pixel storage of a frame the
    // encoder is done with. Decoding the next frame into it (with
    // image::DecodeBmp into a picture, then AddOpaquePicture) saves
    // allocating and clearing a screen's worth of memory per frame.
    image::Picture SparePicture();
    // Gives the newest frame its display time. Calling it again replaces it.
    Status Finish(int64_t last_delay_cs);
    // Writes the animation. An animation without frames is written as one
    // transparent frame of the header's size, so that decoders open it.
    // With Existing::Keep a file already at `path` stays and the result is
    // TargetExists.
    Status Save(const std::string& path, platform::Existing existing = platform::Existing::Replace);
    // Why the last failed Save failed.
    platform::FileError save_error() const;
    // Where the recording is kept ("" before Begin).
    std::string scratch_path() const;

    // For tests: runs before each frame is encoded, on the encoder thread,
    // with the frame's number; an exception from it fails that frame.
    void SetFrameHook(std::function<void(uint64_t)> hook);

    bool begun() const;
    // Frames offered / frames that reached the file (identical ones merge).
    uint64_t frames_in() const;
    uint64_t frames_out() const;
    Status error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gif
