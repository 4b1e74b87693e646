/*
 * Draws a picture inside a frame of constant width, in a widget whose fixed size follows picture
 * and zoom so that a surrounding scroll area knows its extent. setPicture and setZoom change the
 * state, resize and request a repaint. paintEvent then copies from the original at 100 %, from
 * reduced_ below that, and enlarges pixel blocks above it.
 */
#include "ui/result/StripPictureView.h"

#include "core/image/ReducedPicture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace strobilo {

namespace {

const QColor FrameColor(0, 0, 255);
constexpr double ZoomStep = 1.25;

// At least 1, so a narrow picture never vanishes: 100 pixels at 1/256 would round to 0.
int scaled(int length, double zoom)
{
    return std::max(1, static_cast<int>(std::lround(length * zoom)));
}

}  // namespace

StripPictureView::StripPictureView(QWidget *parent) : QWidget(parent)
{
    // Every pixel is painted on each update, so Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize StripPictureView::framedSize(QSize picture, double zoom)
{
    if (picture.isEmpty())
        return QSize(0, 0);
    return QSize(scaled(picture.width(), zoom), scaled(picture.height(), zoom))
        + QSize(2 * FrameWidth, 2 * FrameWidth);
}

void StripPictureView::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    reduced_ = QImage();
    zoom_ = 1.0;
    setFixedSize(framedSize(picture_.size(), zoom_));
    update();
}

void StripPictureView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Compared after clamping, so zooming on at either limit costs no new reduction.
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    // pictureArea reads zoom_, so the new zoom must be stored before the reduced size is taken
    // from it.
    const QRect area = pictureArea();
    reduced_ = zoom_ < 1.0 ? reducedPicture(picture_, area.size()) : QImage();
    setFixedSize(framedSize(picture_.size(), zoom_));
    update();
}

void StripPictureView::zoomIn()
{
    setZoom(zoom_ * ZoomStep);
}

void StripPictureView::zoomOut()
{
    setZoom(zoom_ / ZoomStep);
}

QRect StripPictureView::pictureArea() const
{
    const QSize framed = framedSize(picture_.size(), zoom_);
    return QRect(FrameWidth, FrameWidth, framed.width() - 2 * FrameWidth, framed.height() - 2 * FrameWidth);
}

void StripPictureView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    // The frame is simply what the picture does not cover afterwards.
    painter.fillRect(exposed, picture_.isNull() ? palette().window() : QBrush(FrameColor));
    if (picture_.isNull())
        return;
    const QRect area = pictureArea();
    const QRect shown = exposed.intersected(area);
    if (shown.isEmpty())
        return;
    if (zoom_ == 1.0 || !reduced_.isNull()) {
        const QImage &source = reduced_.isNull() ? picture_ : reduced_;
        // Only the exposed part is converted for drawing, never the whole strip.
        painter.drawImage(shown.topLeft(), source.copy(shown.translated(-area.topLeft())));
        return;
    }
    // Enlarged: each picture pixel becomes a block, drawn unsmoothed.
    const QRectF sourceF(QPointF(shown.topLeft() - area.topLeft()) / zoom_, QSizeF(shown.size()) / zoom_);
    // Widened to whole picture pixels: at zoom 2, widget pixels 5 to 7 cover 2.5 to 4 in the
    // picture, so pixels 2 and 3 are drawn. Their block starts at 4, and the clip cuts off the
    // excess.
    const QRect source = sourceF.toAlignedRect().intersected(picture_.rect());
    const QRectF target(QPointF(source.topLeft()) * zoom_ + QPointF(area.topLeft()), QSizeF(source.size()) * zoom_);
    painter.setClipRect(shown);
    painter.drawImage(target, picture_.copy(source));
}

void StripPictureView::wheelEvent(QWheelEvent *event)
{
    // An ignored event travels on to the parent, so the plain wheel still scrolls.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // Only the sign counts: each event is one step, however far the wheel turned.
    const int steps = event->angleDelta().y();
    if (steps > 0)
        zoomIn();
    else if (steps < 0)
        zoomOut();
    event->accept();
}

}  // namespace strobilo
