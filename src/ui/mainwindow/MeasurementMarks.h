#pragma once

#include <QWidget>

namespace strobilo {

class Document;
class MotionMeasurement;
class PictureMeasuring;
class PictureMouse;

// The measuring drawn over the frozen picture, where its film pixels are
// shown, zoomed and moved with it: the scale line with its length, the
// origin's axes and the hand-set position of the frame shown. It covers
// the picture and lets the mouse through.
class MeasurementMarks : public QWidget {
    Q_OBJECT
public:
    MeasurementMarks(const Document &document, const MotionMeasurement &measurement,
                     const PictureMeasuring &measuring, const PictureMouse &mouse, QWidget &picture);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const Document &document_;
    const MotionMeasurement &measurement_;
    const PictureMeasuring &measuring_;
    const PictureMouse &mouse_;
};

}  // namespace strobilo
