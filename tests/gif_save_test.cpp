// Saving: empty animations, order of calls, failing file operations, sticky errors.
#include <gtest/gtest.h>

#include "gif/gif_encoder.h"
#include "image/bmp.h"
#include "tests/gif_test_util.h"

namespace {

using image::Picture;

gif::GifHeaderInfo Header(int w, int h) {
    gif::GifHeaderInfo header;
    header.width = uint16_t(w);
    header.height = uint16_t(h);
    return header;
}

void WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string ReadText(const std::string& path) {
    const auto bytes = giftest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Records every file operation, then passes it on to the default sink.
struct SpySink {
    std::vector<std::string> calls;
    bool fail_write = false;
    bool fail_replace = false;

    gif::FileSink Make() {
        const gif::FileSink real = gif::DefaultFileSink();
        gif::FileSink sink;
        sink.write_file = [this, real](const std::string& path, const gif::ByteSpans& parts) {
            calls.push_back("write " + path);
            const bool ok = real.write_file(path, parts);
            return ok && !fail_write;  // a failure after part of the file exists
        };
        sink.replace_file = [this, real](const std::string& from, const std::string& to) {
            calls.push_back("replace " + from + " " + to);
            return !fail_replace && real.replace_file(from, to);
        };
        sink.remove_file = [this, real](const std::string& path) {
            calls.push_back("remove " + path);
            real.remove_file(path);
        };
        return sink;
    }
};

TEST(GifSave, EmptyAnimationOpens) {
    gif::GifEncoder enc;
    ASSERT_EQ(enc.Begin(Header(200, 100)), gif::Status::Ok);
    const std::string path = giftest::TempPath("empty.gif");
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto got = giftest::DecodeGif(giftest::ReadFile(path));
    std::remove(path.c_str());
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.width, 200);
    EXPECT_EQ(got.height, 100);
    ASSERT_EQ(got.images.size(), 1u);
    EXPECT_EQ(got.images[0].width, 200);
    EXPECT_EQ(got.images[0].height, 100);
    ASSERT_EQ(got.shown.size(), 1u);
    for (uint32_t px : got.shown[0].picture.pixels) ASSERT_EQ(px, 0u) << "nothing may be painted";
    EXPECT_EQ(enc.frames_out(), 0u);
}

TEST(GifSave, CallsBeforeBeginWriteNothing) {
    gif::GifEncoder enc;
    SpySink spy;
    enc.SetFileSink(spy.Make());
    const std::string path = giftest::TempPath("never.gif");
    EXPECT_EQ(enc.Save(path), gif::Status::NotBegun);
    EXPECT_FALSE(giftest::FileExists(path));
    EXPECT_FALSE(giftest::FileExists(path + ".part"));
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_FALSE(enc.begun());

    gif::GifEncoder other;
    const auto bmp = image::EncodeBmp(Picture(2, 2));
    EXPECT_EQ(other.AddFrame({}, bmp.data(), bmp.size()), gif::Status::NotBegun);
    EXPECT_EQ(other.Finish(5), gif::Status::NotBegun);
    EXPECT_EQ(other.error(), gif::Status::NotBegun);
    EXPECT_FALSE(giftest::FileExists(path));
}

TEST(GifSave, FailedSaveLeavesTargetAlone) {
    const struct {
        const char* name;
        bool fail_write, fail_replace;
    } cases[] = {{"write fails", true, false}, {"rename fails", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = giftest::TempPath("target.gif");
        WriteText(path, "the old recording");
        gif::GifEncoder enc;
        SpySink spy;
        spy.fail_write = c.fail_write;
        spy.fail_replace = c.fail_replace;
        enc.SetFileSink(spy.Make());
        ASSERT_EQ(enc.Begin(Header(16, 16)), gif::Status::Ok);
        ASSERT_EQ(enc.AddPicture({}, Picture(16, 16, image::Rgb(1, 2, 3))), gif::Status::Ok);
        EXPECT_EQ(enc.Save(path), gif::Status::WriteFailed);
        EXPECT_EQ(ReadText(path), "the old recording");
        EXPECT_FALSE(giftest::FileExists(path + ".part"));
        ASSERT_FALSE(spy.calls.empty());
        EXPECT_EQ(spy.calls.back(), "remove " + path + ".part");
        EXPECT_EQ(enc.error(), gif::Status::WriteFailed);

        // The recording survives: a retry elsewhere works, the error stays
        // reported until Reset.
        spy.fail_write = spy.fail_replace = false;
        const std::string elsewhere = giftest::TempPath("retry.gif");
        EXPECT_EQ(enc.Save(elsewhere), gif::Status::Ok);
        EXPECT_EQ(giftest::DecodeGif(giftest::ReadFile(elsewhere)).images.size(), 1u);
        EXPECT_EQ(enc.error(), gif::Status::WriteFailed);
        enc.Reset();
        EXPECT_EQ(enc.error(), gif::Status::Ok);
        std::remove(path.c_str());
        std::remove(elsewhere.c_str());
    }
}

TEST(GifSave, ReplacesExistingFileAndSavesRepeatedly) {
    const std::string path = giftest::TempPath("again.gif");
    WriteText(path, "old");
    gif::GifEncoder enc;
    ASSERT_EQ(enc.Begin(Header(8, 8)), gif::Status::Ok);
    ASSERT_EQ(enc.AddPicture({}, Picture(8, 8, image::Rgb(9, 0, 0))), gif::Status::Ok);
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto first = giftest::ReadFile(path);
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    EXPECT_EQ(giftest::ReadFile(path), first);
    EXPECT_EQ(giftest::DecodeGif(first).images.size(), 1u);

    ASSERT_EQ(enc.AddPicture({20}, Picture(8, 8, image::Rgb(0, 9, 0))), gif::Status::Ok);
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto got = giftest::DecodeGif(giftest::ReadFile(path));
    EXPECT_EQ(got.images.size(), 2u);
    ASSERT_EQ(got.shown.size(), 2u);
    EXPECT_EQ(got.shown[0].duration, 20);
    EXPECT_FALSE(giftest::FileExists(path + ".part"));
    std::remove(path.c_str());
}

TEST(GifSave, MissingDirectoryFailsCleanly) {
    gif::GifEncoder enc;
    ASSERT_EQ(enc.Begin(Header(8, 8)), gif::Status::Ok);
    EXPECT_EQ(enc.Save(giftest::TempPath("no/such/dir/x.gif")), gif::Status::WriteFailed);
}

TEST(GifSave, BadFrameIsSkippedButItsTimeKept) {
    gif::GifEncoder enc;
    ASSERT_EQ(enc.Begin(Header(8, 8)), gif::Status::Ok);
    const auto a = image::EncodeBmp(Picture(8, 8, image::Rgb(1, 1, 1)));
    const auto b = image::EncodeBmp(Picture(8, 8, image::Rgb(2, 2, 2)));
    const uint8_t junk[] = {'B', 'M', 1, 2, 3};
    EXPECT_EQ(enc.AddFrame({5}, a.data(), a.size()), gif::Status::Ok);
    EXPECT_EQ(enc.AddFrame({30}, junk, sizeof junk), gif::Status::BadImage);
    EXPECT_EQ(enc.AddFrameFromFile({40}, "/nonexistent/frame.bmp"), gif::Status::BadImage);
    EXPECT_EQ(enc.AddFrame({7}, b.data(), b.size()), gif::Status::Ok);
    EXPECT_EQ(enc.Finish(9), gif::Status::Ok);
    EXPECT_EQ(enc.error(), gif::Status::BadImage);
    EXPECT_EQ(enc.frames_in(), 4u);
    EXPECT_EQ(enc.frames_out(), 2u);

    const std::string path = giftest::TempPath("skip.gif");
    ASSERT_EQ(enc.Save(path), gif::Status::Ok);
    const auto got = giftest::DecodeGif(giftest::ReadFile(path));
    std::remove(path.c_str());
    ASSERT_EQ(got.shown.size(), 2u);
    EXPECT_EQ(got.shown[0].duration, 30 + 40 + 7);
    EXPECT_EQ(got.shown[1].duration, 9);

    enc.Reset();
    EXPECT_EQ(enc.error(), gif::Status::Ok);
    EXPECT_FALSE(enc.begun());
}

TEST(GifSave, FramesFromFilesThroughTheDecoder) {
    gif::GifEncoder enc;
    std::vector<std::string> asked;
    enc.SetFileDecoder([&asked](const std::string& path) -> std::optional<Picture> {
        asked.push_back(path);
        if (path == "broken.jpg") return std::nullopt;
        return Picture(4, 4, image::Rgb(0, 0, uint8_t(path.size())));
    });
    ASSERT_EQ(enc.Begin(Header(4, 4)), gif::Status::Ok);
    EXPECT_EQ(enc.AddFrameFromFile({}, "a.jpg"), gif::Status::Ok);
    EXPECT_EQ(enc.AddFrameFromFile({}, "bb.jpg"), gif::Status::Ok);
    EXPECT_EQ(enc.frames_out(), 2u);
    EXPECT_EQ(enc.AddFrameFromFile({}, "broken.jpg"), gif::Status::BadImage);
    EXPECT_EQ(asked, (std::vector<std::string>{"a.jpg", "bb.jpg", "broken.jpg"}));
}

}  // namespace
