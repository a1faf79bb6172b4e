// The whole-screen snapshot of the Win32 backend, timed where it runs (Wine
// or Windows): the median of 40 snapshots in wall time, and the CPU time of
// this process per snapshot. The X server's or the system's own share is not
// in the CPU figure.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace {

double CpuMs() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ms = [](const FILETIME& t) { return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

}  // namespace

int main() {
    static platform::win32::Win32Platform os(GetModuleHandleW(nullptr));
    constexpr int kSnapshots = 40;
    for (int i = 0; i < 3; ++i) os.SnapshotScreen();  // the DIB section and the picture come to be
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> wall;
    bool all_read = true;
    const double cpu_start = CpuMs();
    for (int i = 0; i < kSnapshots; ++i) {
        QueryPerformanceCounter(&start);
        all_read = !os.SnapshotScreen().empty() && all_read;
        QueryPerformanceCounter(&end);
        wall.push_back(double(end.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
    }
    const double cpu_per_snapshot = (CpuMs() - cpu_start) / kSnapshots;
    std::sort(wall.begin(), wall.end());
    std::printf("snapshot of %dx%d: median %.2f ms wall (min %.2f, max %.2f), %.2f ms CPU of this process\n",
                os.ScreenWidth(), os.ScreenHeight(), wall[kSnapshots / 2], wall.front(), wall.back(),
                cpu_per_snapshot);
    if (!all_read) std::printf("some snapshots could not be read\n");
    std::fflush(stdout);
    return all_read ? 0 : 1;
}
