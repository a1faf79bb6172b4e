// Where the GIF encoder spends its time on a recorded frame sequence, one
// stage after the other on a single thread so that the figures do not depend
// on how the helper threads were scheduled: BMP decoding, the diff against
// the shown canvas, the exact-colour attempt, and for images of reduced
// colours the two steps of the helper threads: quantizing (histogram,
// palette, nearest colours) and coding (lossy LZW). Images are encoded as a
// recording encodes them, reduced ones through one quantizer.
//
//   bench_gif_stages [--rounds N] FRAME.bmp...
//
// Prints the fastest round of each stage (the machine may be shared) and a
// checksum of the encoded images, which changes whenever the bytes do.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gif/frame_diff.h"
#include "gif/frame_encoder.h"
#include "image/bmp.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stages {
    double decode = 0, diff = 0, exact = 0, quantize = 0, code = 0;
    uint64_t checksum = 0;
    size_t bytes = 0;
};

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

bool ReadAll(const char* path, std::vector<uint8_t>& out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    out.clear();
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

void Sum(Stages& s, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) s.checksum = s.checksum * 1099511628211ull + b;
    s.bytes += bytes.size();
}

Stages Round(const std::vector<std::vector<uint8_t>>& files) {
    Stages s;
    std::vector<uint32_t> canvas;
    gif::FrameEncoder exact;
    gif::FrameEncoder reducer;
    gif::ReducedImage reduced;
    gif::LzwWriter lzw;
    gif::GlobalPalette global;
    // Each frame is decoded into the storage of the screen before last, as
    // a recording reuses spare screens.
    image::Picture frame;
    for (const auto& file : files) {
        Clock::time_point t = Clock::now();
        const bool decoded = image::DecodeBmp(file.data(), file.size(), frame);
        s.decode += Ms(t);
        if (!decoded) continue;
        const uint32_t* after = frame.pixels.data();
        if (canvas.empty()) canvas.assign(frame.pixels.size(), 0u);
        if (canvas.size() != frame.pixels.size()) continue;  // one size per sequence

        t = Clock::now();
        const image::Rect rect = gif::ChangedRect(canvas.data(), after, frame.width, frame.height);
        s.diff += Ms(t);
        if (rect.empty()) continue;

        t = Clock::now();
        gif::EncodedImage image;
        bool any_same = false;
        const bool done = exact.EncodeExact(canvas.data(), after, frame.width, rect, rect, &global, image, any_same);
        s.exact += Ms(t);
        if (!done) {
            t = Clock::now();
            reducer.Quantize(canvas.data(), after, frame.width, rect, rect, any_same, reduced);
            s.quantize += Ms(t);
            t = Clock::now();
            gif::FrameEncoder::Code(reduced, lzw, image);
            s.code += Ms(t);
        }
        Sum(s, image.bytes);
        canvas.swap(frame.pixels);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    std::vector<std::vector<uint8_t>> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        files.emplace_back();
        if (!ReadAll(argv[i], files.back())) {
            std::fprintf(stderr, "bench_gif_stages: cannot read %s\n", argv[i]);
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_gif_stages [--rounds N] FRAME.bmp...\n");
        return 2;
    }
    Stages best = Round(files);
    for (int r = 1; r < rounds; ++r) {
        const Stages s = Round(files);
        best.decode = std::min(best.decode, s.decode);
        best.diff = std::min(best.diff, s.diff);
        best.exact = std::min(best.exact, s.exact);
        best.quantize = std::min(best.quantize, s.quantize);
        best.code = std::min(best.code, s.code);
    }
    std::printf("frames %zu  bytes %zu  checksum %016llx\n", files.size(), best.bytes,
                static_cast<unsigned long long>(best.checksum));
    std::printf("  decode   %8.1f ms\n  diff     %8.1f ms\n  exact    %8.1f ms\n  quantize %8.1f ms\n  code     %8.1f ms\n"
                "  total    %8.1f ms\n",
                best.decode, best.diff, best.exact, best.quantize, best.code,
                best.decode + best.diff + best.exact + best.quantize + best.code);
    return 0;
}
