/*
 * Turns tracked positions into rows of motion quantities and fits curves to them. measureMotion
 * goes over the frames twice, since a row's velocity needs the metres of the row after it.
 * fitMotion then works on the finished rows and uses their positions alone, not the velocities.
 */
#include "core/measure/Motion.h"

#include <cmath>

namespace strobilo {

std::optional<double> MotionRow::speed() const
{
    if (!velocity)
        return std::nullopt;
    return std::hypot(velocity->x(), velocity->y());
}

std::vector<MotionRow> measureMotion(const std::vector<TrackedFrame> &frames, const PositionMarks &marks,
                                     const std::optional<Calibration> &calibration)
{
    std::vector<MotionRow> rows;
    rows.reserve(frames.size());
    for (const TrackedFrame &f : frames) {
        MotionRow row{f.frame, f.seconds, f.found, false, {}, {}, {}};
        // A mark also gives a position to a frame where nothing was found. Marks for frames
        // outside the list add no row.
        if (const auto mark = marks.find(f.frame); mark != marks.end()) {
            row.picture = mark->second;
            row.marked = true;
        }
        if (row.picture && calibration)
            row.metres = calibration->toMetres(*row.picture);
        rows.push_back(row);
    }
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list. The first
    // and last rows stay without velocity.
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
        const MotionRow &before = rows[i - 1], &after = rows[i + 1];
        MotionRow &row = rows[i];
        // One missing position therefore leaves its two neighbours without velocity as well.
        if (!before.metres || !row.metres || !after.metres)
            continue;
        const double span = after.seconds - before.seconds;
        const double first = row.seconds - before.seconds, second = after.seconds - row.seconds;
        // Equal or backward times would make the divisions below meaningless.
        if (first <= 0 || second <= 0)
            continue;
        // For x = 0, 1, 9 at t = 0, 1, 3 the velocity is 9 / 3 = 3. The slopes are 1 and 4, so the
        // acceleration is 3 / 1.5 = 2, exactly that of x = t².
        row.velocity = (*after.metres - *before.metres) / span;
        const QPointF slopeBefore = (*row.metres - *before.metres) / first;
        const QPointF slopeAfter = (*after.metres - *row.metres) / second;
        row.acceleration = (slopeAfter - slopeBefore) / (span / 2);
    }
    return rows;
}

MotionFits fitMotion(const std::vector<MotionRow> &rows)
{
    // The three lists grow together, so equal indices belong to the same frame.
    std::vector<double> t, x, y;
    for (const MotionRow &row : rows)
        if (row.metres) {
            t.push_back(row.seconds);
            x.push_back(row.metres->x());
            y.push_back(row.metres->y());
        }
    return MotionFits{fitPolynomial(t, x, 1), fitPolynomial(t, x, 2), fitPolynomial(t, y, 1), fitPolynomial(t, y, 2)};
}

}  // namespace strobilo
