/*
 * Gathers one quantity's values over time from the measured rows and fits the parabolas its curve
 * is drawn from. motionSeries builds the series; hasCurve then tells whether the needed fits came
 * out, and curveAt evaluates them. The speed's curve is not fitted to the speeds but derived from
 * both position fits.
 */
#include "core/measure/MotionSeries.h"

#include <algorithm>
#include <cmath>

namespace strobilo {

namespace {

// The slope of c0 + c1 t + c2 t^2 at t.
double slopeAt(const PolynomialFit &parabola, double t)
{
    // Reads the coefficient at index 2, so the fit must be of degree 2 or more.
    return parabola.coefficients[1] + 2 * parabola.coefficients[2] * t;
}

}  // namespace

bool MotionSeries::hasCurve() const
{
    switch (quantity) {
    case MotionQuantity::X: return xParabola.has_value();
    case MotionQuantity::Y: return yParabola.has_value();
    case MotionQuantity::Speed: return xParabola && yParabola;
    }
    return false;
}

// Dereferences the parabolas unchecked, so hasCurve() must hold first. For the speed, slopes of 3
// and -4 give 5.
double MotionSeries::curveAt(double t) const
{
    switch (quantity) {
    case MotionQuantity::X: return xParabola->valueAt(t);
    case MotionQuantity::Y: return yParabola->valueAt(t);
    case MotionQuantity::Speed: return std::hypot(slopeAt(*xParabola, t), slopeAt(*yParabola, t));
    }
    return 0.0;
}

MotionSeries motionSeries(const std::vector<MotionRow> &rows, MotionQuantity quantity)
{
    MotionSeries series;
    series.quantity = quantity;
    // A single row with metres puts the whole series in metres; rows without them are then
    // skipped, so the units never mix.
    series.metres = std::any_of(rows.begin(), rows.end(), [](const MotionRow &row) { return row.metres.has_value(); });
    std::vector<double> t, x, y;
    for (const MotionRow &row : rows) {
        const std::optional<QPointF> position = series.metres ? row.metres : row.picture;
        if (!position)
            continue;
        // A usable position feeds the fits even when its row has no speed to show as a point.
        t.push_back(row.seconds);
        x.push_back(position->x());
        y.push_back(position->y());
        if (quantity == MotionQuantity::X)
            series.points.push_back({row.frame, row.seconds, position->x()});
        else if (quantity == MotionQuantity::Y)
            series.points.push_back({row.frame, row.seconds, position->y()});
        else if (const std::optional<double> speed = row.speed())
            series.points.push_back({row.frame, row.seconds, *speed});
    }
    if (quantity == MotionQuantity::Speed && !series.metres)
        return series;
    // The speed passes both this test and the next, and so gets both fits.
    if (quantity != MotionQuantity::Y)
        series.xParabola = fitPolynomial(t, x, 2);
    if (quantity != MotionQuantity::X)
        series.yParabola = fitPolynomial(t, y, 2);
    return series;
}

}  // namespace strobilo
