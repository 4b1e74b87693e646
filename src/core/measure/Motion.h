#pragma once

#include "core/measure/Calibration.h"
#include "core/measure/PolynomialFit.h"

#include <QPointF>

#include <map>
#include <optional>
#include <vector>

namespace strobilo {

// One captured frame as tracking saw it.
struct TrackedFrame {
    int frame = 0;         // the player's position
    double seconds = 0.0;  // its time in the scene
    std::optional<QPointF> found;  // the object's centre, picture pixels; none without one

    friend bool operator==(const TrackedFrame &, const TrackedFrame &) = default;
};

// Positions the user set by hand, picture pixels by frame; they win over
// the ones found.
using PositionMarks = std::map<int, QPointF>;

// The quantities of one captured frame. Those in metres need a scale;
// speeds and accelerations also a position in the frames before and after.
struct MotionRow {
    int frame = 0;
    double seconds = 0.0;
    std::optional<QPointF> picture;  // picture pixels, y downwards
    bool marked = false;             // the position is a hand-set mark
    std::optional<QPointF> metres;   // from the origin, y upwards
    std::optional<QPointF> velocity;      // m/s
    std::optional<QPointF> acceleration;  // m/s^2

    std::optional<double> speed() const;
};

// The rows of the frames in order: marks over found positions, metres by
// the calibration when there is one, then central differences:
// v_i = (x_{i+1} - x_{i-1}) / (t_{i+1} - t_{i-1}) and the acceleration as the
// change of the two one-sided speeds over half that span, so that uneven
// frame times come out right.
std::vector<MotionRow> measureMotion(const std::vector<TrackedFrame> &frames, const PositionMarks &marks,
                                     const std::optional<Calibration> &calibration);

// Line and parabola fits of x(t) and y(t) in metres over every row with a
// position; a fit is missing where there are too few.
struct MotionFits {
    std::optional<PolynomialFit> xLine, xParabola, yLine, yParabola;
};
MotionFits fitMotion(const std::vector<MotionRow> &rows);

}  // namespace strobilo
