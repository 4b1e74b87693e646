/*
 * Each paint event lends OnPaint a painter for the length of the emit; the slot must fill every
 * pixel, since Qt erases nothing.
 */
#include "ui/layout/PaintBox.h"

#include <QPainter>

namespace strobilo {

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.setClipRect(rect());
    emit OnPaint(canvas);
}

}  // namespace strobilo
