#pragma once

#include "core/image/StripImage.h"

class QIODevice;

namespace strobilo {

// Writes image as a PNG file into device: 8 bits per pixel as a palette
// PNG with its 256 colours (opaque, as a BMP file keeps them), 24 bits per
// pixel as an RGB PNG, with the resolution in a pHYs chunk; the file holds
// exactly the image's pixels. False when the device refused a write.
bool writePng(const StripImage &image, QIODevice &device);

}  // namespace strobilo
