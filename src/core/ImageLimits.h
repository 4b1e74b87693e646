#pragma once

#include <QImage>

#include <cstdint>
#include <stdexcept>

namespace strobilo {

// A picture that cannot be made: refused before any memory is taken for
// it, or refused by the memory. The message is meant for the user.
class EImageTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most pixels a strip image may have: 2^27, which keeps the working
// picture (4 bytes a pixel) at 512 MiB and every file below the 4 GiB a
// BMP file can describe.
inline constexpr std::int64_t MaxImagePixels = std::int64_t(1) << 27;

// Raises EImageTooLarge unless a width x height picture may be created.
void ensureImageCanBeCreated(std::int64_t width, std::int64_t height);

// Raises EImageTooLarge when image, just made, is null because the memory
// for it could not be had; otherwise hands it back.
QImage requireAllocated(QImage image, QSize wanted);

}  // namespace strobilo
