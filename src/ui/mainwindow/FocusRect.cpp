#include "ui/mainwindow/FocusRect.h"

namespace strobilo {

namespace {

void invertDot(QImage &image, int x, int y)
{
    // The dots sit on a fixed checkerboard of the picture, so that a frame
    // drawn again hits exactly the pixels it hit before.
    if ((x + y) % 2 != 0 || !image.rect().contains(x, y))
        return;
    image.setPixel(x, y, image.pixel(x, y) ^ 0x00FFFFFFu);
}

}  // namespace

void drawXorFocusRect(QImage &image, const IntRect &rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top || image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int lastX = rect.right - 1;
    const int lastY = rect.bottom - 1;
    for (int x = rect.left; x <= lastX; ++x) {
        invertDot(image, x, rect.top);
        if (lastY != rect.top)
            invertDot(image, x, lastY);
    }
    for (int y = rect.top + 1; y < lastY; ++y) {
        invertDot(image, rect.left, y);
        if (lastX != rect.left)
            invertDot(image, lastX, y);
    }
}

}  // namespace strobilo
