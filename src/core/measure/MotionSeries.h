#pragma once

#include "core/measure/Motion.h"

#include <optional>
#include <vector>

namespace strobilo {

// A quantity to follow over time.
enum class MotionQuantity { X, Y, Speed };

// One measured value of a quantity.
struct SeriesPoint {
    int frame = 0;
    double seconds = 0.0;
    double value = 0.0;
};

// A quantity's measured values over time and the curve fitted to them. x
// and y follow a parabola each, as a body under a constant force does; the
// speed follows from the two parabolas' slopes, |v|(t) = |(x'(t), y'(t))|,
// which dips at the top of a throw as the measured speeds do (a line or a
// parabola through them would cut that corner).
struct MotionSeries {
    MotionQuantity quantity = MotionQuantity::X;
    // In metres from the origin, y upwards, when the rows have them; else
    // in picture pixels, y downwards. Speeds need metres.
    bool metres = false;
    std::vector<SeriesPoint> points;
    // The parabolas the curve follows: the quantity's own for x and y, both
    // for the speed; a missing one leaves no curve.
    std::optional<PolynomialFit> xParabola, yParabola;

    bool hasCurve() const;
    // The fitted curve at t; only with a curve.
    double curveAt(double t) const;
};

MotionSeries motionSeries(const std::vector<MotionRow> &rows, MotionQuantity quantity);

}  // namespace strobilo
