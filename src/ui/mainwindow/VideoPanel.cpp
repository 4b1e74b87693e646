/*
 * Paints either the stored frame or the caption with its border, and asks for a repaint when
 * either is set. Whatever the painting leaves bare shows the background, which the automatic fill
 * set in the constructor provides.
 */
#include "ui/mainwindow/VideoPanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace strobilo {

namespace {

constexpr int SingleBorder = 2;
constexpr int BevelWidth = 4;

}  // namespace

VideoPanel::VideoPanel(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
}

void VideoPanel::setCaption(const QString &caption)
{
    caption_ = caption;
    update();
}

void VideoPanel::setFrame(const QImage &frame)
{
    // A film larger than the panel shows whole, scaled down once per frame
    // rather than at every paint.
    frame_ = frame.isNull() || frame.size() == size()
                 ? frame
                 : frame.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    update();
}

void VideoPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!frame_.isNull()) {
        painter.drawImage(0, 0, frame_);
        return;
    }
    painter.drawText(rect(), Qt::AlignCenter, caption_);
    qDrawWinPanel(&painter, rect(), palette(), true);
    // The bevel starts inside the sunken border: a panel of 100 by 80 gives it a rectangle of 96
    // by 76.
    const QRect bevel = rect().adjusted(SingleBorder, SingleBorder, -SingleBorder, -SingleBorder);
    qDrawShadePanel(&painter, bevel, palette(), false, BevelWidth);
}

}  // namespace strobilo
