/*
 * Turns presses, drags and releases on the frozen picture, given in film pixels, into a scale
 * line, the origin or a hand-set position. At most one line or click is awaited at a time, and
 * await() drops any half-drawn line whenever that changes. A finished line leaves by signal, while
 * the origin and the position go straight into the measurement.
 */
#include "ui/mainwindow/PictureMeasuring.h"

#include "core/document/Document.h"
#include "core/measure/MotionMeasurement.h"

#include <utility>

namespace strobilo {

PictureMeasuring::PictureMeasuring(Document &document, MotionMeasurement &measurement, QObject *parent)
    : QObject(parent)
    , document_(document)
    , measurement_(measurement)
{
    // A line or click awaited belongs to the picture frozen when it was asked for.
    connect(&document_, &Document::stateChanged, this, [this] {
        if (!document_.isFrozen())
            cancel();
    });
}

void PictureMeasuring::drawScaleLine()
{
    await(Awaited::ScaleLine);
}

void PictureMeasuring::clickOrigin()
{
    await(Awaited::Origin);
}

bool PictureMeasuring::cancel()
{
    if (awaited_ == Awaited::Nothing)
        return false;
    await(Awaited::Nothing);
    return true;
}

void PictureMeasuring::await(Awaited awaited)
{
    awaited_ = awaited;
    line_.reset();
    emit changed();
}

bool PictureMeasuring::wantsLeftButton() const
{
    return awaited_ != Awaited::Nothing || handMarking_;
}

void PictureMeasuring::press(QPointF film)
{
    if (awaited_ == Awaited::ScaleLine) {
        line_ = QLineF(film, film);
        emit changed();
    }
}

void PictureMeasuring::drag(QPointF film)
{
    if (line_) {
        line_->setP2(film);
        emit changed();
    }
}

void PictureMeasuring::release(QPointF film, bool moved)
{
    switch (awaited_) {
    case Awaited::ScaleLine:
        // No line exists when it was asked for after the button had already gone down.
        if (!line_)
            return;
        line_->setP2(film);
        // A click is no line: the line is still awaited.
        if (!moved || line_->p1() == line_->p2()) {
            line_.reset();
            emit changed();
            return;
        }
        // Cleared before the signal, so cancel() called from a slot returns false and line_ stays
        // until await() drops it.
        awaited_ = Awaited::Nothing;
        // The line stays on the picture while its length is asked for.
        emit scaleLineDrawn(*line_);
        await(Awaited::Nothing);
        return;
    case Awaited::Origin:
        await(Awaited::Nothing);
        measurement_.setOrigin(film);
        return;
    case Awaited::Nothing:
        if (!handMarking_)
            return;
        measurement_.setMark(document_.position(), film);
        emit markSet();
        return;
    }
}

void PictureMeasuring::cancelDrag()
{
    // Ends the whole request, not just the stroke; hand marking stays on.
    cancel();
}

}  // namespace strobilo
