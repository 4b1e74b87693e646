#pragma once

#include "core/image/ImageErrors.h"

#include <QImage>

#include <cstdint>

namespace strobilo {

// The most pixels a strip image may have: 2^27, which keeps the working
// picture (4 bytes a pixel) at 512 MiB and every file below the 4 GiB a
// BMP file can describe.
inline constexpr std::int64_t MaxImagePixels = std::int64_t(1) << 27;

// Raises ImageTooLarge unless a width x height picture may be created.
void ensureImageCanBeCreated(std::int64_t width, std::int64_t height);

// Raises ImageTooLarge when image, just made, is null because the memory
// for it could not be had; otherwise hands it back.
QImage requireAllocated(QImage image, QSize wanted);

// The size of the system's huge pages, which large pictures are advised into.
inline constexpr std::int64_t HugePageBytes = std::int64_t(2) << 20;

// A new, uninitialised picture; ImageTooLarge when its memory cannot be
// had. Large ones lie in huge pages where the system offers them: a strip
// is filled once from top to bottom, and taking its memory page by page
// cost more than all the drawing.
QImage newLargeImage(QSize size, QImage::Format format);

}  // namespace strobilo
