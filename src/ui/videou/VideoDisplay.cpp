/*
 * Keeps one caption and one frame and paints whichever applies. The setters store and request a
 * repaint, and paintEvent draws later, so several changes in a row can end in a single paint.
 */
#include "ui/videou/VideoDisplay.h"

#include <QPainter>

namespace strobilo {

VideoDisplay::VideoDisplay(QWidget *parent) : QWidget(parent)
{
    // Qt fills the background before paintEvent, which draws no backdrop itself.
    setAutoFillBackground(true);
}

void VideoDisplay::setCaption(const QString &caption)
{
    caption_ = caption;
    update();
}

QString VideoDisplay::caption() const
{
    return caption_;
}

void VideoDisplay::setFrame(const QImage &frame)
{
    frame_ = frame;
    update();
}

void VideoDisplay::clearFrame()
{
    frame_ = QImage();
    update();
}

const QImage &VideoDisplay::frame() const
{
    return frame_;
}

void VideoDisplay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!frame_.isNull()) {
        painter.drawImage(0, 0, frame_);
        return;
    }
    painter.drawText(rect(), Qt::AlignCenter, caption_);
}

}  // namespace strobilo
