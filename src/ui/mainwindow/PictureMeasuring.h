#pragma once

#include "ui/mainwindow/PictureMouse.h"

#include <QLineF>
#include <QObject>

#include <optional>

namespace strobilo {

class Document;
class MotionMeasurement;

// Measuring with the mouse on the frozen picture: a line drawn over a known
// length for the scale, a click for the origin, and, while hand marking is
// on, a click for the position of the frame shown. It keeps what is under
// way; the measurement keeps what was set.
class PictureMeasuring : public QObject, public PictureTool {
    Q_OBJECT
public:
    PictureMeasuring(Document &document, MotionMeasurement &measurement, QObject *parent = nullptr);

    // The next drag on the picture draws the scale line.
    void drawScaleLine();
    // The next click on the picture sets the origin.
    void clickOrigin();
    // Ends the line or click waited for; false when none was.
    bool cancel();
    bool handMarking() const { return handMarking_; }
    void setHandMarking(bool on) { handMarking_ = on; }

    // The scale line as far as it is drawn, in film pixels.
    const std::optional<QLineF> &lineInProgress() const { return line_; }

    bool wantsLeftButton() const override;
    void press(QPointF film) override;
    void drag(QPointF film) override;
    void release(QPointF film, bool moved) override;
    void cancelDrag() override;

signals:
    // A scale line is drawn, in film pixels; its length is still to come.
    void scaleLineDrawn(QLineF film);
    // The frame shown has its position set by hand.
    void markSet();
    // What is under way changed.
    void changed();

private:
    enum class Awaited { Nothing, ScaleLine, Origin };

    void await(Awaited awaited);

    Document &document_;
    MotionMeasurement &measurement_;
    Awaited awaited_ = Awaited::Nothing;
    bool handMarking_ = false;
    std::optional<QLineF> line_;
};

}  // namespace strobilo
