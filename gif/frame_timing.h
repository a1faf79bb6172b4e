#pragma once
// Turns wanted display times into the 16-bit delays of the file.
#include <cstdint>
#include <vector>

namespace gif {

// Shortest delay written: browsers show 0 and 1 as 10.
constexpr int64_t kMinDelayCs = 2;
constexpr int64_t kMaxDelayCs = 65535;

// Plans delays frame by frame, in file order. For each wanted time
// (hundredths, negative counts as 0) it gives the delays to write: the first
// for the frame itself, any further ones for transparent continuation
// frames that keep longer times intact. Times raised to the minimum are
// paid back from later frames where those are long enough, so the total
// stays as close to the wanted total as the minimum allows.
class DelayPlanner {
public:
    std::vector<uint16_t> Next(int64_t wanted);

private:
    int64_t ahead_ = 0;  // time written beyond what was wanted so far
};

// The plan of a whole sequence at once.
std::vector<std::vector<uint16_t>> PlanDelays(const std::vector<int64_t>& wanted);

}  // namespace gif
