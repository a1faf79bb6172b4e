/*
 * Plans each frame's delays by carrying ahead_ from one call to the next, so calls must come in
 * file order; PlanDelays runs one planner over a whole sequence.
 */
#include "gif/frame_timing.h"

#include <algorithm>

namespace gif {

std::vector<uint16_t> DelayPlanner::Next(int64_t want) {
    want = std::max<int64_t>(want, 0);
    // A raised time is paid back later: with ahead 0, wanting 1 writes 2 and leaves ahead 1;
    // wanting 5 next writes 4 and ahead returns to 0.
    const int64_t written = std::max(kMinDelayCs, want - ahead_);
    ahead_ += written - want;
    // Equal parts, each within the 16-bit field and none below the minimum.
    const int64_t parts = (written + kMaxDelayCs - 1) / kMaxDelayCs;
    std::vector<uint16_t> chunks;
    chunks.reserve(size_t(parts));
    for (int64_t i = 0; i < parts; ++i) {
        const int64_t share = written / parts + (i < written % parts ? 1 : 0);
        chunks.push_back(uint16_t(share));
    }
    return chunks;
}

std::vector<std::vector<uint16_t>> PlanDelays(const std::vector<int64_t>& wanted) {
    DelayPlanner planner;
    std::vector<std::vector<uint16_t>> plan;
    plan.reserve(wanted.size());
    for (int64_t want : wanted) plan.push_back(planner.Next(want));
    return plan;
}

}  // namespace gif
