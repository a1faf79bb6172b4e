#include "gif/frame_timing.h"

#include <algorithm>

namespace gif {

std::vector<std::vector<uint16_t>> PlanDelays(const std::vector<int64_t>& wanted) {
    std::vector<std::vector<uint16_t>> plan;
    plan.reserve(wanted.size());
    int64_t ahead = 0;  // time written beyond what was wanted so far
    for (int64_t want : wanted) {
        want = std::max<int64_t>(want, 0);
        const int64_t written = std::max(kMinDelayCs, want - ahead);
        ahead += written - want;
        // Equal parts, each within the 16-bit field and none below the minimum.
        const int64_t parts = (written + kMaxDelayCs - 1) / kMaxDelayCs;
        std::vector<uint16_t> chunks;
        chunks.reserve(size_t(parts));
        for (int64_t i = 0; i < parts; ++i) {
            const int64_t share = written / parts + (i < written % parts ? 1 : 0);
            chunks.push_back(uint16_t(share));
        }
        plan.push_back(std::move(chunks));
    }
    return plan;
}

}  // namespace gif
