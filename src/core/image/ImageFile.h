#pragma once

#include "core/image/ImageErrors.h"
#include "core/image/StripImage.h"

#include <QString>
#include <QStringList>

namespace strobilo {

// The kinds of image file written: uncompressed Windows BMP, and PNG
// (8-bit images as palette PNGs with the same 256 colours, 24-bit images as
// RGB PNGs), both with exactly the image's pixels.
enum class ImageFileFormat { Bmp, Png };

// The format a file name asks for: a name ending in ".png" (in any case)
// is a PNG, any other a BMP.
ImageFileFormat imageFileFormatFor(const QString &fileName);

// The extension of the format, without the dot, in lower case.
QString imageFileSuffix(ImageFileFormat format);

// Filters for a save dialog, one per format: "Bitmap (*.bmp)", "PNG (*.png)".
QStringList imageFileFilters();

// Writes image in the format its name asks for, as saveFileSafely writes
// (never over input, a device, a pipe or a folder; through symbolic links;
// atomically): on any failure FileWriteError is raised and an existing file
// of that name is left as it was.
void saveImageFile(const StripImage &image, const QString &fileName, const QString &input = {});

}  // namespace strobilo
