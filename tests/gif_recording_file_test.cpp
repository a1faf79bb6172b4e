// The recording file: a GIF on disk after every frame, what a crash leaves
// behind and how it is recovered, frames that fail, a file that cannot be
// written any more.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "gif/gif_encoder.h"
#include "gif/memory_file.h"
#include "gif/recording_file.h"
#include "tests/gif_test_util.h"
#include "tests/support/watched_file.h"

namespace {

using image::Picture;
using image::Rgb;

// Builds the header the tests here use; the first test reads the comment back, both from the saved
// file and from the one recovered from the recording.
gif::GifHeaderInfo Header(int w, int h) {
    gif::GifHeaderInfo header;
    header.width = uint16_t(w);
    header.height = uint16_t(h);
    header.comment = "a comment";
    return header;
}

// Frame i: a block moving over noise, so that every frame changes and some
// need colour reduction (helper threads) while others are exact.
Picture Frame(int i, int w = 48, int h = 32) {
    // Starts from a light grey background. Seeding with 7 + i makes each frame's noise repeatable,
    // so Frame(4) or Frame(7) can be rebuilt later and compared pixel for pixel with what a saved
    // file shows.
    Picture p(w, h, Rgb(240, 240, 240));
    giftest::Rng rng(uint32_t(7 + i));
    // Frames 2, 5, 8 and 11 get noise in their top half; the others hold only the grey and the
    // block.
    const bool noisy = i % 3 == 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (noisy && y < h / 2) p.pixels[size_t(y) * w + x] = Rgb(uint8_t(rng.Next()), uint8_t(rng.Next()), 9);
            // The six-pixel-wide block starts at column i*3 mod w: with w = 48, frame 5 covers
            // columns 15 to 20 and frame 16 wraps back to column 0. Its green value i*20 also
            // changes from frame to frame.
            if (x >= i * 3 % w && x < i * 3 % w + 6) p.pixels[size_t(y) * w + x] = Rgb(200, uint8_t(i * 20), 40);
        }
    return p;
}

gif::FoundRecording Inspect(const gif::MemoryFile& file) { return gif::InspectRecording(file); }

// Inspects the file, then pulls the recovered GIF out of it in 777-byte pieces until Read fails or
// returns nothing more, and returns every byte it produced.
std::vector<uint8_t> Recovered(const gif::MemoryFile& file) {
    const gif::FoundRecording found = gif::InspectRecording(file);
    auto source = gif::RecoveredGif(file, found);
    std::vector<uint8_t> bytes;
    uint8_t buffer[777];
    for (size_t got = 0; source->Read(buffer, sizeof buffer, got) && got > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

TEST(GifRecordingFile, IsAGifOfTheFinishedFramesWhileRecording) {
    giftest::FileEncoder enc;
    giftest::Watched watched;
    watched.Attach(enc);
    ASSERT_EQ(enc.Begin(Header(48, 32)), gif::Status::Ok);
    for (int i = 0; i < 12; ++i) {
        // The time given with each frame grows with i, so a timing that lands on the wrong picture
        // shows up in the duration comparison at the end.
        ASSERT_EQ(enc.AddPicture({10 + i}, Frame(i)), gif::Status::Ok);
        const uint64_t out = enc.frames_out();
        // Only the newest image waits for its time; reduced ones may still
        // be with a helper thread.
        const gif::MemoryFile now = watched.Now();
        // A snapshot taken mid-recording must already be recognised as a recording and, being
        // unsaved, not marked saved; its frame count may lag frames_out, but whatever it holds
        // must decode as a GIF with exactly that many images.
        const gif::FoundRecording found = Inspect(now);
        ASSERT_TRUE(found.ours);
        EXPECT_FALSE(found.saved);
        EXPECT_LE(uint64_t(found.frames), out);
        // With no finished frame in the file yet there is nothing to decode.
        if (found.frames == 0) continue;
        const auto got = giftest::DecodeGif(now.bytes());
        ASSERT_TRUE(got.ok) << "after frame " << i;
        EXPECT_EQ(got.images.size(), size_t(found.frames));
    }
    // Finish's 30 gives the last frame its time; the recording file is only expected to read as
    // saved once Save has succeeded.
    ASSERT_EQ(enc.Finish(30), gif::Status::Ok);
    const std::string path = giftest::TempPath("watched.gif");
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    EXPECT_TRUE(Inspect(*watched.file).saved) << "a saved recording needs no recovery";

    // The recovered file and the saved one show the same frames for the same times.
    const auto saved = giftest::DecodeGif(giftest::ReadFile(path));
    // The recovered bytes come from the recording file alone, so equal pictures and durations show
    // that file carries everything the saved GIF does.
    const auto recovered = giftest::DecodeGif(Recovered(*watched.file));
    std::remove(path.c_str());
    ASSERT_TRUE(saved.ok && recovered.ok);
    EXPECT_EQ(saved.comment, "a comment");
    EXPECT_EQ(recovered.comment, "a comment");
    ASSERT_EQ(recovered.shown.size(), saved.shown.size());
    for (size_t i = 0; i < saved.shown.size(); ++i) {
        EXPECT_EQ(recovered.shown[i].picture.pixels, saved.shown[i].picture.pixels) << i;
        EXPECT_EQ(recovered.shown[i].duration, saved.shown[i].duration) << i;
    }
}

TEST(GifRecordingFile, AFileCutAnywhereRecoversItsCompleteFrames) {
    giftest::FileEncoder enc;
    giftest::Watched watched;
    watched.Attach(enc);
    ASSERT_EQ(enc.Begin(Header(48, 32)), gif::Status::Ok);
    // Six frames go in, each with a time of 10.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(enc.AddPicture({10}, Frame(i)), gif::Status::Ok);
    ASSERT_EQ(enc.frames_out(), 6u);
    // WaitForFrames lets the helper threads finish until the file holds five images; the sixth has
    // no end time yet, so five is all the file can hold here.
    ASSERT_TRUE(giftest::WaitForFrames(enc, watched, 5));
    // This snapshot is the reference; every cut below is a prefix of these bytes.
    const std::vector<uint8_t> whole = watched.Now().bytes();
    const auto expected = giftest::DecodeGif(whole);
    ASSERT_TRUE(expected.ok);
    ASSERT_EQ(expected.images.size(), 5u);

    // Where the power went: every length from inside the header to the end.
    int last_frames = -1;
    // cut runs from 0 up to and including whole.size(), so both the empty file and the complete
    // file are tried.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        gif::MemoryFile left;
        // left holds only the first cut bytes of the snapshot.
        left.WriteAt(0, whole.data(), cut);
        const gif::FoundRecording found = Inspect(left);
        if (!found.ours) {
            // Below 820 bytes an unrecognised file is accepted; from there on every prefix must be
            // recognised.
            EXPECT_LT(cut, 820u) << "only a cut header is unrecognisable";
            continue;
        }
        // last_frames starts at -1 so the first recognised cut passes with any count, 0 included.
        EXPECT_GE(found.frames, last_frames) << "a longer file never has fewer frames";
        last_frames = found.frames;
        // A recognised cut with no complete frame has nothing to recover.
        if (found.frames == 0) continue;
        const auto got = giftest::DecodeGif(Recovered(left));
        ASSERT_TRUE(got.ok) << "cut at " << cut;
        ASSERT_EQ(got.images.size(), size_t(found.frames)) << "cut at " << cut;
        // Every shown picture but the last of each recovered file must match the reference at the
        // same position.
        for (size_t k = 0; k + 1 < got.shown.size(); ++k)
            EXPECT_EQ(got.shown[k].picture.pixels, expected.shown[k].picture.pixels) << "cut at " << cut;
    }
    // The uncut file yields all five frames.
    EXPECT_EQ(last_frames, 5);
}

TEST(GifRecordingFile, AFrameThatFailsIsLeftOutAndTheRecordingGoesOn) {
    giftest::FileEncoder enc;
    // The hook throws bad_alloc while frame 2 is being encoded; the encoder has to absorb it,
    // since every AddPicture below must still return Ok.
    enc.SetFrameHook([](uint64_t frame) {
        if (frame == 2) throw std::bad_alloc();
    });
    ASSERT_EQ(enc.Begin(Header(48, 32)), gif::Status::Ok);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(enc.AddPicture({10}, Frame(i)), gif::Status::Ok);
    ASSERT_EQ(enc.Finish(10), gif::Status::Ok);
    const std::string path = giftest::TempPath("failed-frame.gif");
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    // The failure shows only through error(), which still reports FrameFailed after a successful
    // Save.
    EXPECT_EQ(enc.error(), gif::Status::FrameFailed);
    const auto got = giftest::DecodeGif(giftest::ReadFile(path));
    std::remove(path.c_str());
    ASSERT_TRUE(got.ok);
    // Frame 2's time stays with frame 1; the frame after the failure is
    // painted whole, so the last picture is exactly the last frame.
    ASSERT_EQ(got.shown.size(), 4u);
    // The four remaining pictures last 10, 20, 10 and 10: frame 1 stays up until frame 3 replaces
    // it, so the total of 50 is unchanged by the missing frame.
    EXPECT_EQ(got.shown[1].duration, 20);
    EXPECT_EQ(got.shown.back().picture.pixels, Frame(4).pixels);
    int64_t total = 0;
    for (const auto& s : got.shown) total += s.duration;
    EXPECT_EQ(total, 50);
}

TEST(GifRecordingFile, ADiskThatFillsUpKeepsTheRecordingInMemory) {
    giftest::FileEncoder enc;
    giftest::Watched watched;
    watched.Attach(enc);
    ASSERT_EQ(enc.Begin(Header(48, 32)), gif::Status::Ok);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(enc.AddPicture({10}, Frame(i)), gif::Status::Ok);
    // Waiting for three frames in the file fixes the moment the disk fills, so the count read back
    // from the file below is exact.
    ASSERT_TRUE(giftest::WaitForFrames(enc, watched, 3));
    *watched.full = true;
    // Frames added after the disk is full are still accepted with Ok.
    for (int i = 4; i < 8; ++i) ASSERT_EQ(enc.AddPicture({10}, Frame(i)), gif::Status::Ok);
    ASSERT_EQ(enc.Finish(10), gif::Status::Ok);
    ASSERT_EQ(enc.frames_out(), 8u);
    // The scratch file's write failure is reported only through error(), not by AddPicture or
    // Finish.
    EXPECT_EQ(enc.error(), gif::Status::ScratchFailed);

    // The file on the full disk still holds the frames before it filled up.
    EXPECT_EQ(giftest::DecodeGif(Recovered(*watched.file)).images.size(), 3u);
    const std::string path = giftest::TempPath("after-full.gif");
    // Save still writes all eight frames, so the encoder kept the later ones in memory apart from
    // the scratch file.
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto got = giftest::DecodeGif(giftest::ReadFile(path));
    std::remove(path.c_str());
    ASSERT_EQ(got.shown.size(), 8u);
    // The last picture equals Frame(7), so nothing was lost at the end.
    EXPECT_EQ(got.shown.back().picture.pixels, Frame(7).pixels);
}

TEST(GifRecordingFile, FailedSaveKeepsTheRecordingFileForARetry) {
    giftest::FileEncoder enc;
    giftest::Watched watched;
    watched.Attach(enc);
    ASSERT_EQ(enc.Begin(Header(48, 32)), gif::Status::Ok);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(enc.AddPicture({10}, Frame(i)), gif::Status::Ok);
    const std::string missing = giftest::TempPath("no/such/folder/x.gif");
    // Saving into a missing folder fails with WriteFailed, and save_error gives the platform's
    // reason.
    EXPECT_EQ(enc.Save(missing), gif::Status::WriteFailed);
    EXPECT_EQ(enc.save_error(), platform::FileError::NotFound);
    // After the failed save the recording file still reads as ours and unsaved, with all four
    // frames.
    const gif::FoundRecording found = Inspect(*watched.file);
    EXPECT_TRUE(found.ours);
    EXPECT_FALSE(found.saved) << "an unsaved recording must be recovered after a crash";
    EXPECT_EQ(found.frames, 4);

    const std::string path = giftest::TempPath("retried.gif");
    // A second Save from the same encoder to a reachable path succeeds with the same four
    // pictures.
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    EXPECT_EQ(giftest::DecodeGif(giftest::ReadFile(path)).shown.size(), 4u);
    std::remove(path.c_str());
}

TEST(GifRecordingFile, KeepNeverReplacesAFileThere) {
    giftest::FileEncoder enc;
    ASSERT_EQ(enc.Begin(Header(8, 8)), gif::Status::Ok);
    ASSERT_EQ(enc.AddPicture({}, Picture(8, 8, Rgb(1, 2, 3))), gif::Status::Ok);
    const std::string path = giftest::TempPath("taken.gif");
    // Puts a different file at the target name before saving.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("another copy's recording", f);
    std::fclose(f);
    // With Existing::Keep, Save reports TargetExists instead of writing.
    EXPECT_EQ(enc.Save(path, platform::Existing::Keep), gif::Status::TargetExists);
    EXPECT_EQ(enc.error(), gif::Status::Ok) << "a taken name is no error of the recording";
    const auto bytes = giftest::ReadFile(path);
    // The other file's content is left byte for byte as it was.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "another copy's recording");
    std::remove(path.c_str());
}

}  // namespace
