#include "ui/result/StripPictureView.h"

#include <QPaintEvent>
#include <QPainter>

namespace strobilo {

StripPictureView::StripPictureView(QWidget *parent) : QWidget(parent)
{
    // Every pixel is painted on each update, so Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StripPictureView::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

void StripPictureView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, palette().window());
    const QRect shown = exposed.intersected(picture_.rect());
    if (!shown.isEmpty())
        painter.drawImage(shown.topLeft(), picture_, shown);
}

}  // namespace strobilo
