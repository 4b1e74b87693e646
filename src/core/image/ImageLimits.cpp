/*
 * Guards picture creation on both sides of the allocation: sizes are checked beforehand, a null
 * QImage afterwards, both raising ImageTooLarge.
 */
#include "core/image/ImageLimits.h"

namespace strobilo {

void ensureImageCanBeCreated(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        throw ImageTooLarge(ImageTooLarge::Reason::NoArea, width, height);
    // Checking each side first keeps the product from overflowing: it is at most 2^54.
    if (width > MaxImagePixels || height > MaxImagePixels || width * height > MaxImagePixels)
        throw ImageTooLarge(ImageTooLarge::Reason::OverLimit, width, height);
}

QImage requireAllocated(QImage image, QSize wanted)
{
    if (image.isNull())
        throw ImageTooLarge(ImageTooLarge::Reason::OutOfMemory, wanted.width(), wanted.height());
    return image;
}

}  // namespace strobilo
