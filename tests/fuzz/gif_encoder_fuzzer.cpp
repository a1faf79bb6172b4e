// GIF encoder: a few small frames made from the input, of at most 256
// colours, are encoded, saved, decoded by giflib and must come back
// exactly, each shown for as long as it was given.
//
// Input: width, height, frame count, colour count, then the colours (3
// bytes each), then per frame a delay byte and one colour byte per pixel.
// Missing bytes count as 0.
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "gif/gif_encoder.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/gif_test_util.h"

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Frame {
    image::Picture picture;
    int64_t delay_cs;  // how long it stays on screen
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const int width = 1 + in.Next() % 24, height = 1 + in.Next() % 24;
    const int frame_count = 1 + in.Next() % 5;
    const int colour_count = 1 + in.Next();
    std::vector<uint32_t> colours;
    for (int i = 0; i < colour_count; ++i) {
        const uint8_t r = in.Next(), gr = in.Next(), b = in.Next();
        colours.push_back(image::Rgb(r, gr, b));
    }
    std::vector<Frame> frames;
    for (int f = 0; f < frame_count; ++f) {
        Frame frame{image::Picture(width, height), 2 + in.Next() % 60};
        for (uint32_t& px : frame.picture.pixels) px = colours[in.Next() % colour_count];
        frames.push_back(frame);
    }

    giftest::FileEncoder encoder;  // its recording kept in a file, as the program does
    encoder.Reset();
    gif::GifHeaderInfo header;
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    FUZZ_CHECK(encoder.Begin(header) == gif::Status::Ok);
    // A frame's delay travels with the next one; the first one's is unused.
    for (size_t i = 0; i < frames.size(); ++i) {
        gif::GifFrameInfo info;
        info.delay_cs = i == 0 ? 0 : frames[i - 1].delay_cs;
        FUZZ_CHECK(encoder.AddPicture(info, frames[i].picture) == gif::Status::Ok);
    }
    FUZZ_CHECK(encoder.Finish(frames.back().delay_cs) == gif::Status::Ok);
    const std::string path = giftest::TempPath("fuzz.gif");
    FUZZ_CHECK(encoder.Save(path) == gif::Status::Ok);
    const std::vector<uint8_t> bytes = giftest::ReadFile(path);
    std::remove(path.c_str());

    // What a viewer shows: equal neighbours make one longer picture.
    std::vector<giftest::Shown> expected;
    for (const Frame& f : frames) {
        if (!expected.empty() && expected.back().picture.pixels == f.picture.pixels)
            expected.back().duration += f.delay_cs;
        else
            expected.push_back(giftest::Shown{f.picture, f.delay_cs});
    }
    const giftest::DecodedGif decoded = giftest::DecodeGif(bytes);
    FUZZ_CHECK(decoded.ok);
    FUZZ_CHECK(decoded.width == width && decoded.height == height);
    FUZZ_CHECK(decoded.shown.size() == expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(decoded.shown[i].picture.pixels == expected[i].picture.pixels);
        FUZZ_CHECK(decoded.shown[i].duration == expected[i].duration);
    }
    return 0;
}
