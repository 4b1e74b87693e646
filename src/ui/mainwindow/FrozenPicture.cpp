/*
 * Keeps one picture and paints it at its own size, asking Qt for a repaint when it is replaced; a
 * null picture paints nothing.
 */
#include "ui/mainwindow/FrozenPicture.h"

#include <QPainter>

namespace strobilo {

FrozenPicture::FrozenPicture(QWidget *parent)
    : QWidget(parent)
{
}

void FrozenPicture::setPicture(const QImage &picture)
{
    picture_ = picture;
    update();
}

void FrozenPicture::paintEvent(QPaintEvent *)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

}  // namespace strobilo
