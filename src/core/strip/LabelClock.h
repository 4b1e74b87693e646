#pragma once

#include "core/film/FrameSeries.h"
#include "core/strip/StripPlan.h"

#include <cstdint>
#include <functional>

namespace strobilo {

// Recorded seconds from a film's first picture to a frame.
using FrameTimes = std::function<double(std::int32_t frame)>;

// The label times of a run and the decimals they are written with.
// Without frame times (films at a steady rate) the labels go 0, s, s+s, ...
// as the stamp clock adds them up; with them, each label is its frame's own
// time less that of the run's first frame. The decimals tell the closest
// neighbouring labels of the series apart.
class LabelClock {
public:
    LabelClock(double stampStep, const FrameSeries &series, FrameTimes frameTimes);

    double time() const { return time_; }
    // On to the run's next frame, the one the player has reached.
    void advanceTo(std::int32_t frame);
    int decimals() const { return decimals_; }

private:
    StampClock steady_;
    FrameTimes frameTimes_;
    double firstTime_ = 0.0;
    double time_ = 0.0;
    int decimals_ = 2;
};

}  // namespace strobilo
