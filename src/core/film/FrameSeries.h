#pragma once

#include <cstdint>

namespace strobilo {

// The frames a run shows, in order: first, first + step, ... up to and
// including last at most.
struct FrameSeries {
    std::int32_t first = 0;
    std::int32_t step = 1;
    std::int32_t last = 0;

    friend bool operator==(const FrameSeries &, const FrameSeries &) = default;
};

}  // namespace strobilo
