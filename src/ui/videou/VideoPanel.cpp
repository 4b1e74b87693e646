/*
 * Lets the base class draw first and then, while there is no frame, lays a sunken border and a
 * raised bevel over the rim.
 */
#include "ui/videou/VideoPanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace strobilo {

namespace {

constexpr int SingleBorder = 2;
constexpr int BevelWidth = 4;

}  // namespace

TVideoPanel::TVideoPanel(QWidget *parent)
    : VideoDisplay(parent)
{
}

void TVideoPanel::paintEvent(QPaintEvent *event)
{
    VideoDisplay::paintEvent(event);
    if (!frame().isNull())
        return;
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), true);
    // Steps inside the 2-pixel border: a 100x50 panel leaves 96x46 for the bevel.
    const QRect bevel = rect().adjusted(SingleBorder, SingleBorder, -SingleBorder, -SingleBorder);
    qDrawShadePanel(&painter, bevel, palette(), false, BevelWidth);
}

}  // namespace strobilo
