// Saving: empty animations, order of calls, failing file operations, sticky errors.
#include <gtest/gtest.h>

#include "gif/gif_encoder.h"
#include "image/bmp.h"
#include "tests/gif_test_util.h"

namespace {

using image::Picture;

// A header with only the size; no comment is set.
gif::GifHeaderInfo Header(int w, int h) {
    gif::GifHeaderInfo header;
    header.width = uint16_t(w);
    header.height = uint16_t(h);
    return header;
}

// Writes text as a target's earlier content, so a test can tell whether a save replaced it; a
// failing ASSERT_NE here returns from this helper only, not from the test.
void WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Yields an empty string when the file cannot be read.
std::string ReadText(const std::string& path) {
    const auto bytes = giftest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Records every write, passes it on to the real files, and can make it fail
// after part of the file was written.
struct SpySink {
    // One "write <path>" entry per write_file call, in call order.
    std::vector<std::string> calls;
    // When true, each write goes through CutSource and fails partway.
    bool fail_write = false;

    // Gives up after a few bytes, as a full disk would.
    struct CutSource : platform::ByteSource {
        // The bytes the encoder supplies for the file being written.
        platform::ByteSource& inner;
        // Bytes still allowed through; after 20 in total, Read reports failure.
        size_t left = 20;
        explicit CutSource(platform::ByteSource& in) : inner(in) {}
        // Asks inner for at most left bytes: with capacity 777 and left 20 it passes on up to 20;
        // once left is 0 the next Read returns false, so the write runs out after part of the
        // file. A failure of inner is passed on as well.
        bool Read(uint8_t* buffer, size_t capacity, size_t& got) override {
            if (left == 0) return false;
            if (!inner.Read(buffer, std::min(capacity, left), got)) return false;
            left -= got;
            return true;
        }
    };

    // The write_file lambda captures this, so the SpySink must outlive every Save on the encoder
    // it was given to.
    gif::FileSink Make() {
        gif::FileSink sink;
        // Scratch recordings go to the temporary directory with a spy_ prefix.
        sink.create_scratch = [] { return platform::posix::CreateUniqueFile(giftest::TempDir(), "spy_", ".rec"); };
        sink.write_file = [this](const std::string& path, platform::ByteSource& bytes, platform::Existing existing) {
            calls.push_back("write " + path);
            // Without fail_write the call goes straight to the real atomic write.
            if (!fail_write) return platform::posix::WriteFileAtomically(path, bytes, existing);
            CutSource cut(bytes);
            return platform::posix::WriteFileAtomically(path, cut, existing);
        };
        return sink;
    }
};

// Files in the folder of `path` whose names start with its file name.
std::vector<std::string> LeftBeside(const std::string& path) {
    // The name is what follows the last slash; the folder searched is what comes before it.
    const size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    std::vector<std::string> left;
    // Catches any file whose name starts with the target's name plus a dot, or with a dot plus the
    // name.
    for (const std::string& prefix : {name + ".", "." + name}) {
        for (const std::string& found : platform::posix::FindFiles(path.substr(0, slash), prefix, ""))
            left.push_back(found);
    }
    return left;
}

TEST(GifSave, EmptyAnimationOpens) {
    giftest::FileEncoder enc;
    ASSERT_EQ(enc.Begin(Header(200, 100)), gif::Status::Ok);
    const std::string path = giftest::TempPath("empty.gif");
    // Saves right after Begin, with no frame added.
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto got = giftest::DecodeGif(giftest::ReadFile(path));
    std::remove(path.c_str());
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.width, 200);
    EXPECT_EQ(got.height, 100);
    // Even with no frames the file holds one image covering the whole 200 by 100 canvas.
    ASSERT_EQ(got.images.size(), 1u);
    EXPECT_EQ(got.images[0].width, 200);
    EXPECT_EQ(got.images[0].height, 100);
    ASSERT_EQ(got.shown.size(), 1u);
    // Every replayed pixel stays 0, the replay's value where nothing has been drawn.
    for (uint32_t px : got.shown[0].picture.pixels) ASSERT_EQ(px, 0u) << "nothing may be painted";
    // That image is not counted as a frame.
    EXPECT_EQ(enc.frames_out(), 0u);
}

TEST(GifSave, CallsBeforeBeginWriteNothing) {
    giftest::FileEncoder enc;
    SpySink spy;
    enc.SetFileSink(spy.Make());
    const std::string path = giftest::TempPath("never.gif");
    // Save before Begin returns NotBegun, creates neither the target nor any file beside it, and
    // never reaches the sink.
    EXPECT_EQ(enc.Save(path), gif::Status::NotBegun);
    EXPECT_FALSE(giftest::FileExists(path));
    EXPECT_TRUE(LeftBeside(path).empty());
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_FALSE(enc.begun());

    // A second encoder checks that AddFrame and Finish before Begin fail the same way and leave
    // NotBegun in error().
    giftest::FileEncoder other;
    const auto bmp = image::EncodeBmp(Picture(2, 2));
    EXPECT_EQ(other.AddFrame({}, bmp.data(), bmp.size()), gif::Status::NotBegun);
    EXPECT_EQ(other.Finish(5), gif::Status::NotBegun);
    EXPECT_EQ(other.error(), gif::Status::NotBegun);
    EXPECT_FALSE(giftest::FileExists(path));
}

TEST(GifSave, FailedSaveLeavesTargetAlone) {
    const std::string path = giftest::TempPath("target.gif");
    WriteText(path, "the old recording");
    giftest::FileEncoder enc;
    SpySink spy;
    // Every write is cut after 20 bytes.
    spy.fail_write = true;
    enc.SetFileSink(spy.Make());
    ASSERT_EQ(enc.Begin(Header(16, 16)), gif::Status::Ok);
    ASSERT_EQ(enc.AddPicture({}, Picture(16, 16, image::Rgb(1, 2, 3))), gif::Status::Ok);
    EXPECT_EQ(enc.Save(path), gif::Status::WriteFailed);
    // The old content survives and no partial file is left beside it, so the write is all or
    // nothing.
    EXPECT_EQ(ReadText(path), "the old recording");
    EXPECT_TRUE(LeftBeside(path).empty());
    // Exactly one write was attempted, to the target path.
    EXPECT_EQ(spy.calls, std::vector<std::string>{"write " + path});
    EXPECT_EQ(enc.error(), gif::Status::WriteFailed);

    // The recording survives: a retry elsewhere works, the error stays
    // reported until Reset.
    spy.fail_write = false;
    // The retry goes to a different name.
    const std::string elsewhere = giftest::TempPath("retry.gif");
    EXPECT_EQ(enc.Save(elsewhere), gif::Status::Ok);
    EXPECT_EQ(giftest::DecodeGif(giftest::ReadFile(elsewhere)).images.size(), 1u);
    // error() keeps WriteFailed after a successful Save; only Reset clears it.
    EXPECT_EQ(enc.error(), gif::Status::WriteFailed);
    enc.Reset();
    EXPECT_EQ(enc.error(), gif::Status::Ok);
    std::remove(path.c_str());
    std::remove(elsewhere.c_str());
}

TEST(GifSave, ReplacesExistingFileAndSavesRepeatedly) {
    const std::string path = giftest::TempPath("again.gif");
    WriteText(path, "old");
    giftest::FileEncoder enc;
    ASSERT_EQ(enc.Begin(Header(8, 8)), gif::Status::Ok);
    ASSERT_EQ(enc.AddPicture({}, Picture(8, 8, image::Rgb(9, 0, 0))), gif::Status::Ok);
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto first = giftest::ReadFile(path);
    // A second Save with nothing new writes identical bytes.
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    EXPECT_EQ(giftest::ReadFile(path), first);
    EXPECT_EQ(giftest::DecodeGif(first).images.size(), 1u);

    // The 20 given with the second frame becomes the first picture's display time.
    ASSERT_EQ(enc.AddPicture({20}, Picture(8, 8, image::Rgb(0, 9, 0))), gif::Status::Ok);
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto got = giftest::DecodeGif(giftest::ReadFile(path));
    EXPECT_EQ(got.images.size(), 2u);
    ASSERT_EQ(got.shown.size(), 2u);
    EXPECT_EQ(got.shown[0].duration, 20);
    // Repeated replacing leaves no extra files next to the target.
    EXPECT_TRUE(LeftBeside(path).empty());
    std::remove(path.c_str());
}

TEST(GifSave, MissingDirectoryFailsCleanly) {
    giftest::FileEncoder enc;
    ASSERT_EQ(enc.Begin(Header(8, 8)), gif::Status::Ok);
    // A directory that does not exist makes Save return WriteFailed.
    EXPECT_EQ(enc.Save(giftest::TempPath("no/such/dir/x.gif")), gif::Status::WriteFailed);
}

TEST(GifSave, BadFrameIsSkippedButItsTimeKept) {
    giftest::FileEncoder enc;
    ASSERT_EQ(enc.Begin(Header(8, 8)), gif::Status::Ok);
    const auto a = image::EncodeBmp(Picture(8, 8, image::Rgb(1, 1, 1)));
    const auto b = image::EncodeBmp(Picture(8, 8, image::Rgb(2, 2, 2)));
    // Starts with the BMP signature but holds far too little to be a picture.
    const uint8_t junk[] = {'B', 'M', 1, 2, 3};
    EXPECT_EQ(enc.AddFrame({5}, a.data(), a.size()), gif::Status::Ok);
    EXPECT_EQ(enc.AddFrame({30}, junk, sizeof junk), gif::Status::BadImage);
    // A path that cannot be read is rejected the same way as undecodable bytes.
    EXPECT_EQ(enc.AddFrameFromFile({40}, "/nonexistent/frame.bmp"), gif::Status::BadImage);
    EXPECT_EQ(enc.AddFrame({7}, b.data(), b.size()), gif::Status::Ok);
    // Trace: the 5 given with a appears in neither duration; a shows for 30 + 40 + 7 = 77 because
    // both rejected frames and b add their times to it, and b shows for Finish's 9.
    EXPECT_EQ(enc.Finish(9), gif::Status::Ok);
    // error() keeps BadImage although later calls succeeded.
    EXPECT_EQ(enc.error(), gif::Status::BadImage);
    // frames_in counts all four calls, frames_out only the two that decoded.
    EXPECT_EQ(enc.frames_in(), 4u);
    EXPECT_EQ(enc.frames_out(), 2u);

    const std::string path = giftest::TempPath("skip.gif");
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto got = giftest::DecodeGif(giftest::ReadFile(path));
    std::remove(path.c_str());
    ASSERT_EQ(got.shown.size(), 2u);
    EXPECT_EQ(got.shown[0].duration, 30 + 40 + 7);
    EXPECT_EQ(got.shown[1].duration, 9);

    // Reset clears both the error and the begun state.
    enc.Reset();
    EXPECT_EQ(enc.error(), gif::Status::Ok);
    EXPECT_FALSE(enc.begun());
}

TEST(GifSave, FramesFromFilesThroughTheDecoder) {
    giftest::FileEncoder enc;
    std::vector<std::string> asked;
    // The decoder gets the path exactly as given; a blue value equal to the path's length makes
    // a.jpg (5) and bb.jpg (6) differ.
    enc.SetFileDecoder([&asked](const std::string& path) -> std::optional<Picture> {
        asked.push_back(path);
        if (path == "broken.jpg") return std::nullopt;
        return Picture(4, 4, image::Rgb(0, 0, uint8_t(path.size())));
    });
    ASSERT_EQ(enc.Begin(Header(4, 4)), gif::Status::Ok);
    EXPECT_EQ(enc.AddFrameFromFile({}, "a.jpg"), gif::Status::Ok);
    EXPECT_EQ(enc.AddFrameFromFile({}, "bb.jpg"), gif::Status::Ok);
    EXPECT_EQ(enc.frames_out(), 2u);
    // A nullopt from the decoder becomes BadImage.
    EXPECT_EQ(enc.AddFrameFromFile({}, "broken.jpg"), gif::Status::BadImage);
    // The decoder was asked once per path, in call order.
    EXPECT_EQ(asked, (std::vector<std::string>{"a.jpg", "bb.jpg", "broken.jpg"}));
}

}  // namespace
