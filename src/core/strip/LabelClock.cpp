/*
 * Settles the decimals at construction, reading each frame's time in the series when there are
 * frame times, and then follows the run; advanceTo must be called once per frame, as the steady
 * clock moves one step whatever the frame number.
 */
#include "core/strip/LabelClock.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace strobilo {

LabelClock::LabelClock(double stampStep, const FrameSeries &series, FrameTimes frameTimes)
    : steady_(stampStep), frameTimes_(std::move(frameTimes))
{
    if (!frameTimes_) {
        decimals_ = labelDecimals(stampStep);
        return;
    }
    firstTime_ = frameTimes_(series.first);
    double closest = std::numeric_limits<double>::infinity();
    double previous = firstTime_;
    // Counted in 64 bits, so stepping past a last frame near the 32-bit limit cannot overflow.
    for (std::int64_t frame = std::int64_t(series.first) + series.step; frame <= series.last; frame += series.step) {
        const double time = frameTimes_(static_cast<std::int32_t>(frame));
        closest = std::min(closest, time - previous);
        previous = time;
    }
    decimals_ = labelDecimals(closest);
}

void LabelClock::advanceTo(std::int32_t frame)
{
    steady_.advance();
    time_ = frameTimes_ ? frameTimes_(frame) - firstTime_ : steady_.time();
}

}  // namespace strobilo
