// The cost of one capture tick at 1920 x 1080 on the native build, with the
// fake platform standing in for the screen: a tick without change (snapshot
// and comparison) and a tick with change (compose, crop, hand to the
// encoder). The screen capture is timed on its own and left out of the tick
// figures, since on Windows it is the system's work, not ours. Before each
// tick the encoder thread is let finish, as it does between real ticks of
// 100 ms or more, so that a figure is the tick's own cost on the user-interface
// thread. Medians, printed as figures and as a share of the shortest frame
// interval (100 ms). Last, the size and an FNV-1a hash of the saved GIFs (and
// of a second, short recording), to show that two builds write the same
// files for the same frames.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/globals.h"
#include "program/program.h"
#include "platform/fake/fake_platform.h"
#include "recording/capture_tick.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The fake platform with the time spent taking snapshots added up.
class TimedScreen : public fake::FakePlatform {
public:
    double capture_ms = 0;

    image::Picture& SnapshotScreen() override {
        const Clock::time_point start = Clock::now();
        image::Picture& shot = fake::FakePlatform::SnapshotScreen();
        capture_ms += MsSince(start);
        return shot;
    }
    image::Picture& SnapshotScreenArea(const image::Rect& area, image::Rect& taken) override {
        const Clock::time_point start = Clock::now();
        image::Picture& shot = fake::FakePlatform::SnapshotScreenArea(area, taken);
        capture_ms += MsSince(start);
        return shot;
    }
};

image::Picture Desktop(int w, int h, int variant) {
    image::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = image::Rgb(uint8_t(x / 8), uint8_t(y / 5), uint8_t(120));
    // A window whose content changes with the variant.
    for (int y = 300; y < 600; ++y)
        for (int x = 500 + variant * 7; x < 1100 + variant * 7; ++x) p.at(x, y) = image::Rgb(250, 250, uint8_t(240 + variant));
    return p;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct TickCost {
    double tick_ms;     // median, capture left out
    double capture_ms;  // median of the captures of the same ticks
};

TickCost MeasureTicks(TimedScreen& os, app::Globals& g, int ticks) {
    std::vector<double> own, capture;
    for (int i = 0; i < ticks; ++i) {
        g.GifAnimation->frames_out();  // waits until the encoder is idle
        os.now_ms += 100;
        os.capture_ms = 0;
        const Clock::time_point start = Clock::now();
        recording::CaptureTick(g);
        const double total = MsSince(start);
        own.push_back(total - os.capture_ms);
        capture.push_back(os.capture_ms);
    }
    return {Median(own), Median(capture)};
}

// A second, short recording along the other roads: a region, a pointer that
// moves over its edge and off the screen, compressed frames for a while.
void RecordRegionWithPointer(TimedScreen& os, app::Globals& g) {
    ui::MainWindow& w = *g.mainWindow;
    *g.CaptureRegion = {1250, 560, 640, 480};
    w.画板目标.SetWidth(640);
    w.画板目标.SetHeight(480);
    os.PressHotKey();
    for (int i = 0; i < 12; ++i) {
        w.单选框压缩.SetChecked(i >= 4 && i < 8);
        os.pointer = {1500 + 40 * i, 700 + 25 * i};
        os.now_ms += 100;
        recording::CaptureTick(g);
    }
    os.PressHotKey();
}

uint64_t Fnv1a(const platform::Bytes& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

}  // namespace

int main() {
    TimedScreen os;
    os.screen_width = 1920;
    os.screen_height = 1080;
    const image::Picture a = Desktop(1920, 1080, 0), b = Desktop(1920, 1080, 1);
    app::Globals g(os);
    program::StartProgram(g);
    os.PressHotKey();  // start a recording; ticks are driven by hand below

    os.screen = [&](int64_t) { return a; };
    recording::CaptureTick(g);  // the first tick always appends
    const TickCost still = MeasureTicks(os, g, 30);

    bool flip = false;
    os.screen = [&](int64_t) {
        flip = !flip;
        return flip ? b : a;
    };
    const TickCost changing = MeasureTicks(os, g, 30);
    const Clock::time_point save_start = Clock::now();
    os.PressHotKey();  // stop: finishes the encoding and saves
    const double stop_ms = MsSince(save_start);

    std::printf("capture tick at 1920x1080 (native, fake screen), medians, capture left out\n");
    std::printf("  no change: %7.2f ms per tick  (%5.1f%% of a 100 ms interval)\n", still.tick_ms, still.tick_ms);
    std::printf("  change:    %7.2f ms per tick  (%5.1f%% of a 100 ms interval)\n", changing.tick_ms,
                changing.tick_ms);
    std::printf("  the fake capture itself: %.2f ms (no change), %.2f ms (change)\n", still.capture_ms,
                changing.capture_ms);
    std::printf("  stop and save after %llu frames: %.1f ms\n",
                static_cast<unsigned long long>(g.GifAnimation->frames_in()), stop_ms);

    RecordRegionWithPointer(os, g);
    for (const char* name : {"tovrik0.GIF", "tovrik1.GIF"}) {
        const auto saved = os.files.find(std::string("C:\\app\\GIF\\") + name);
        if (saved == os.files.end()) {
            std::printf("  %s was not saved\n", name);
            return 1;
        }
        std::printf("  %s: %zu bytes, FNV-1a %016llx\n", name, saved->second.size(),
                    static_cast<unsigned long long>(Fnv1a(saved->second)));
    }
    return 0;
}
