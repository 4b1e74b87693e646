/*
 * Checks picture sizes and takes the memory for them. newLargeImage does not apply the pixel
 * limit, and reports any null image as OutOfMemory, so ensureImageCanBeCreated belongs before it.
 */
#include "core/image/ImageLimits.h"

#include <sys/mman.h>

#include <climits>
#include <cstdlib>

namespace strobilo {

void ensureImageCanBeCreated(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        throw ImageTooLarge(ImageTooLarge::Reason::NoArea, width, height);
    // Each side is checked first, so the product is at most 2^54 and cannot overflow.
    if (width > MaxImagePixels || height > MaxImagePixels || width * height > MaxImagePixels)
        throw ImageTooLarge(ImageTooLarge::Reason::OverLimit, width, height);
}

QImage requireAllocated(QImage image, QSize wanted)
{
    if (image.isNull())
        throw ImageTooLarge(ImageTooLarge::Reason::OutOfMemory, wanted.width(), wanted.height());
    return image;
}

QImage newLargeImage(QSize size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows on 32-bit boundaries, as QImage lays them out itself.
    const std::int64_t bytesPerLine = (std::int64_t(size.width()) * depth + 31) / 32 * 4;
    const std::int64_t bytes = bytesPerLine * size.height();
    // Below 8 MiB QImage takes its own memory.
    if (size.isEmpty() || bytes < 4 * HugePageBytes || bytesPerLine > INT_MAX)
        return requireAllocated(QImage(size, format), size);
    // Rounded up to whole huge pages: 9 MiB becomes 10 MiB.
    const std::size_t length = static_cast<std::size_t>((bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes);
    void *memory = nullptr;
    if (posix_memalign(&memory, HugePageBytes, length) != 0)
        throw ImageTooLarge(ImageTooLarge::Reason::OutOfMemory, size.width(), size.height());
    // Only advice: the result is ignored, and ordinary pages serve as well.
    madvise(memory, length, MADV_HUGEPAGE);
    // The image owns the block from here; its last copy frees it.
    QImage image(static_cast<uchar *>(memory), size.width(), size.height(), static_cast<qsizetype>(bytesPerLine),
                 format, [](void *block) { std::free(block); }, memory);
    // A null image never took the block over, so it is freed here.
    if (image.isNull()) {
        std::free(memory);
        throw ImageTooLarge(ImageTooLarge::Reason::OutOfMemory, size.width(), size.height());
    }
    return image;
}

}  // namespace strobilo
