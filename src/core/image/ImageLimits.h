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

}  // namespace strobilo
