// tovrik-gif: encodes BMP frames into an animated GIF the way a recording
// does, and prints what it took.
//
//   tovrik-gif [--delay CS] -o OUT.gif FRAME.bmp...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gif/gif_encoder.h"
#include "image/bmp.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tovrik-gif [--delay CS] -o OUT.gif FRAME.bmp...\n"
                         "  FRAME: 24- or 32-bit BMP files, all of one size, in order\n"
                         "  --delay: display time of each frame in hundredths (default 10)\n");
    return 2;
}

bool ReadAll(const char* path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(size_t(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    long long delay = 10;
    const char* out_path = nullptr;
    std::vector<const char*> frames;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--delay") && i + 1 < argc) {
            char* end = nullptr;
            delay = std::strtoll(argv[++i], &end, 10);
            if (!end || *end || delay < 0) return Usage();
        } else if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
            out_path = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return Usage();
        } else {
            frames.push_back(argv[i]);
        }
    }
    if (!out_path || frames.empty()) return Usage();

    const auto start = std::chrono::steady_clock::now();
    gif::GifEncoder encoder;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const char* path = frames[i];
        if (!ReadAll(path, bytes)) {
            std::fprintf(stderr, "tovrik-gif: cannot read %s\n", path);
            return 1;
        }
        image::BmpError error = image::BmpError::None;
        auto picture = image::DecodeBmp(bytes.data(), bytes.size(), &error);
        if (!picture) {
            std::fprintf(stderr, "tovrik-gif: %s: %s\n", path, image::BmpErrorText(error));
            return 1;
        }
        const int bits = bytes[28] | (bytes[29] << 8);
        if (bits != 24 && bits != 32) {
            std::fprintf(stderr, "tovrik-gif: %s: %d-bit BMP, expected 24 or 32\n", path, bits);
            return 1;
        }
        if (i == 0) {
            width = picture->width;
            height = picture->height;
            if (width > 65535 || height > 65535) {
                std::fprintf(stderr, "tovrik-gif: %s: %dx%d is too large for GIF\n", path, width, height);
                return 1;
            }
            gif::GifHeaderInfo header;
            header.width = uint16_t(width);
            header.height = uint16_t(height);
            encoder.Begin(header);
        } else if (picture->width != width || picture->height != height) {
            std::fprintf(stderr, "tovrik-gif: %s is %dx%d, the first frame is %dx%d\n", path, picture->width,
                         picture->height, width, height);
            return 1;
        }
        gif::GifFrameInfo info;
        info.delay_cs = delay;
        if (encoder.AddPicture(info, std::move(*picture)) != gif::Status::Ok) {
            std::fprintf(stderr, "tovrik-gif: %s: %s\n", path, gif::StatusText(encoder.error()));
            return 1;
        }
    }
    encoder.Finish(delay);
    if (const gif::Status s = encoder.Save(out_path); s != gif::Status::Ok) {
        std::fprintf(stderr, "tovrik-gif: %s: %s\n", out_path, gif::StatusText(s));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<uint8_t> written;
    ReadAll(out_path, written);
    std::printf("frames_in %llu frames_out %llu bytes %zu seconds %.3f\n",
                (unsigned long long)encoder.frames_in(), (unsigned long long)encoder.frames_out(), written.size(),
                seconds);
    return 0;
}
