#pragma once

#include <QImage>
#include <QSize>

namespace strobilo {

// The picture scaled down to size for display, as RGB32. Every source pixel
// counts: blocks of whole pixels are averaged first, so a one-pixel line in
// a strip tens of thousands of rows high neither vanishes nor flickers
// between zooms, and only the last small step is left to Qt's smooth
// scaling, which would take seconds on the whole strip.
QImage reducedPicture(const QImage &picture, QSize size);

// Each factor × factor block of picture averaged into one pixel; the blocks
// of the last row and column may be smaller. As RGB32.
QImage blockAverage(const QImage &picture, int factor);

}  // namespace strobilo
