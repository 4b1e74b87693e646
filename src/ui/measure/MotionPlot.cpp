#include "ui/measure/MotionPlot.h"

#include <QChart>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace strobilo {

namespace {

// Enough steps for a smooth parabola at any window size.
constexpr int CurveSteps = 200;

// A round step (1, 2 or 5 times a power of ten) that parts span into
// about five.
double roundStep(double span)
{
    const double rough = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough)
            return factor * power;
    return 10 * power;
}

}  // namespace

QString quantityTitle(MotionQuantity quantity, bool metres)
{
    switch (quantity) {
    case MotionQuantity::X: return metres ? QStringLiteral("x (m)") : QStringLiteral("x (px)");
    case MotionQuantity::Y: return metres ? QStringLiteral("y (m)") : QStringLiteral("y (px)");
    case MotionQuantity::Speed: return QStringLiteral("|v| (m/s)");
    }
    return {};
}

MotionPlot::MotionPlot(QWidget *parent)
    : QChartView(parent)
    , points_(new QScatterSeries)
    , curve_(new QLineSeries)
    , timeAxis_(new QValueAxis)
    , valueAxis_(new QValueAxis)
{
    setRenderHint(QPainter::Antialiasing);
    QChart *plot = chart();
    plot->legend()->setAlignment(Qt::AlignBottom);
    plot->setLocalizeNumbers(true);
    points_->setName(QStringLiteral("gemessen"));
    points_->setMarkerSize(8);
    curve_->setName(QStringLiteral("angepasst"));
    plot->addSeries(curve_);
    plot->addSeries(points_);
    timeAxis_->setTitleText(QStringLiteral("t (s)"));
    plot->addAxis(timeAxis_, Qt::AlignBottom);
    plot->addAxis(valueAxis_, Qt::AlignLeft);
    for (QXYSeries *series : {static_cast<QXYSeries *>(curve_), static_cast<QXYSeries *>(points_)}) {
        series->attachAxis(timeAxis_);
        series->attachAxis(valueAxis_);
    }
    connect(points_, &QScatterSeries::clicked, this, &MotionPlot::choosePoint);
}

void MotionPlot::showSeries(const MotionSeries &series, const QLocale &locale)
{
    chart()->setLocale(locale);
    shown_ = series.points;
    QList<QPointF> points;
    for (const SeriesPoint &point : shown_)
        points << QPointF(point.seconds, point.value);
    points_->replace(points);
    QList<QPointF> curve;
    if (series.hasCurve() && !shown_.empty()) {
        const double first = shown_.front().seconds, last = shown_.back().seconds;
        for (int i = 0; i <= CurveSteps; ++i) {
            const double t = first + (last - first) * i / CurveSteps;
            curve << QPointF(t, series.curveAt(t));
        }
    }
    curve_->replace(curve);
    valueAxis_->setTitleText(quantityTitle(series.quantity, series.metres));
    // Picture rows count downwards; up in the plot is up in the picture.
    valueAxis_->setReverse(series.quantity == MotionQuantity::Y && !series.metres);
    fitAxes();
}

void MotionPlot::fitAxes()
{
    QList<QPointF> all = points_->points() + curve_->points();
    if (all.isEmpty()) {
        timeAxis_->setRange(0, 1);
        valueAxis_->setRange(0, 1);
        return;
    }
    const auto [left, right] = std::minmax_element(all.begin(), all.end(),
                                                   [](QPointF a, QPointF b) { return a.x() < b.x(); });
    const auto [low, high] = std::minmax_element(all.begin(), all.end(),
                                                 [](QPointF a, QPointF b) { return a.y() < b.y(); });
    // A margin, so that the outer points are not cut by the frame, and
    // ticks at round numbers (the axis's own rounding of its range would
    // start a plot from t = 0 at t = -0.2).
    const auto widened = [](QValueAxis *axis, double from, double to) {
        const double margin = std::max((to - from) * 0.05, 1e-3);
        axis->setRange(from - margin, to + margin);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        const double step = roundStep(to - from + 2 * margin);
        axis->setTickInterval(step);
        axis->setLabelFormat(QStringLiteral("%.%1f").arg(std::max(0, int(-std::floor(std::log10(step))))));
    };
    widened(timeAxis_, left->x(), right->x());
    widened(valueAxis_, low->y(), high->y());
}

void MotionPlot::choosePoint(const QPointF &point)
{
    // The point the click names is one of those shown; the nearest in
    // time is it even after the toolkit's rounding.
    const auto nearest = std::min_element(shown_.begin(), shown_.end(), [&](const SeriesPoint &a, const SeriesPoint &b) {
        return std::abs(a.seconds - point.x()) < std::abs(b.seconds - point.x());
    });
    if (nearest != shown_.end())
        emit pointChosen(nearest->frame);
}

}  // namespace strobilo
