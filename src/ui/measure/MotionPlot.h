#pragma once

#include "core/measure/MotionSeries.h"

#include <QChartView>
#include <QLocale>

class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace strobilo {

// A quantity over time: the measured points and the fitted curve. A click
// on a point names its frame.
class MotionPlot : public QChartView {
    Q_OBJECT
public:
    explicit MotionPlot(QWidget *parent = nullptr);

    void showSeries(const MotionSeries &series, const QLocale &locale);

    QScatterSeries &points() const { return *points_; }
    QLineSeries &curve() const { return *curve_; }

signals:
    void pointChosen(int frame);

private:
    void choosePoint(const QPointF &point);
    void fitAxes();

    QScatterSeries *points_;
    QLineSeries *curve_;
    QValueAxis *timeAxis_;
    QValueAxis *valueAxis_;
    std::vector<SeriesPoint> shown_;
};

// The axis title of a quantity: "y (m)", "|v| (m/s)", "x (px)".
QString quantityTitle(MotionQuantity quantity, bool metres);

}  // namespace strobilo
