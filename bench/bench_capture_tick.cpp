// The cost of one capture tick at 1920 x 1080 on the native build, with the
// fake platform standing in for the screen: a tick without change (snapshot
// and comparison) and a tick with change (compose, crop, hand to the encoder).
// Printed as figures and as a share of the shortest frame interval (100 ms),
// the budget a tick must stay inside.
#include <chrono>
#include <cstdio>

#include "app/globals.h"
#include "app/program.h"
#include "platform/fake/fake_platform.h"
#include "recording/capture_tick.h"

namespace {

using Clock = std::chrono::steady_clock;

image::Picture Desktop(int w, int h, int variant) {
    image::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = image::Rgb(uint8_t(x / 8), uint8_t(y / 5), uint8_t(120));
    // A window whose content changes with the variant.
    for (int y = 300; y < 600; ++y)
        for (int x = 500 + variant * 7; x < 1100 + variant * 7; ++x) p.at(x, y) = image::Rgb(250, 250, uint8_t(240 + variant));
    return p;
}

double MsPerTick(fake::FakePlatform& os, app::Globals& g, int ticks) {
    auto start = Clock::now();
    for (int i = 0; i < ticks; ++i) {
        os.now_ms += 100;
        recording::CaptureTick(g);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / ticks;
}

}  // namespace

int main() {
    fake::FakePlatform os;
    os.screen_width = 1920;
    os.screen_height = 1080;
    const image::Picture a = Desktop(1920, 1080, 0), b = Desktop(1920, 1080, 1);
    app::Globals g(os);
    app::StartProgram(g);
    os.PressHotKey();  // start a recording; ticks are driven by hand below

    os.screen = [&](int64_t) { return a; };
    recording::CaptureTick(g);  // the first tick always appends
    double still = MsPerTick(os, g, 20);

    bool flip = false;
    os.screen = [&](int64_t) { flip = !flip; return flip ? b : a; };
    double changing = MsPerTick(os, g, 20);
    auto save_start = Clock::now();
    os.PressHotKey();  // stop: finishes the encoding and saves
    double stop_ms = std::chrono::duration<double, std::milli>(Clock::now() - save_start).count();

    std::printf("capture tick at 1920x1080 (native, fake screen)\n");
    std::printf("  no change: %7.2f ms per tick  (%5.1f%% of a 100 ms interval)\n", still, still);
    std::printf("  change:    %7.2f ms per tick  (%5.1f%% of a 100 ms interval)\n", changing, changing);
    std::printf("  stop and save after %llu frames: %.1f ms\n",
                static_cast<unsigned long long>(g.GifAnimation->frames_in()), stop_ms);
    return 0;
}
