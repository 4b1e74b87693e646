/*
 * Checks a picture's size before it is allocated and the result afterwards, raising EImageTooLarge
 * in either case.
 */
#include "core/ImageLimits.h"

namespace strobilo {

void ensureImageCanBeCreated(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        throw EImageTooLarge(EImageTooLarge::Reason::NoArea, width, height);
    // The sides are tested first, so the product is at most 2^54 and cannot overflow; 16384 x 8192
    // just passes.
    if (width > MaxImagePixels || height > MaxImagePixels || width * height > MaxImagePixels)
        throw EImageTooLarge(EImageTooLarge::Reason::OverLimit, width, height);
}

QImage requireAllocated(QImage image, QSize wanted)
{
    if (image.isNull())
        throw EImageTooLarge(EImageTooLarge::Reason::OutOfMemory, wanted.width(), wanted.height());
    return image;
}

}  // namespace strobilo
