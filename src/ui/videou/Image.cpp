/*
 * Paints its picture unscaled from the top-left corner; setPicture requests the repaint, and
 * without a picture nothing is drawn.
 */
#include "ui/videou/Image.h"

#include <QPainter>

namespace strobilo {

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
}

void TImage::setPicture(const QImage &picture)
{
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

}  // namespace strobilo
