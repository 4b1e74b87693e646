#pragma once

#include "core/Errors.h"
#include "core/StripImage.h"

#include <QString>

#include <stdexcept>

namespace strobilo {

// A file that is not a BMP file of the kinds written here.
class EBmpReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes image as an uncompressed Windows BMP file (file header,
// BITMAPINFOHEADER, bottom-up rows padded to four bytes; 8 bits per pixel
// with its 256-entry colour table, or 24 bits per pixel without one).
// Written as saveFileSafely writes (never over input, a device, a pipe or a
// folder; through symbolic links; atomically): on any failure EFCreateError
// is raised and an existing file of that name is left as it was.
void saveBmpFile(const StripImage &image, const QString &fileName, const QString &input = {});

// The file's bytes, as saveBmpFile writes them.
QByteArray encodeBmp(const StripImage &image);

// Reads an uncompressed 8-bit (with colour table) or 24-bit BMP file.
StripImage loadBmpFile(const QString &fileName);
StripImage decodeBmp(const QByteArray &bytes);

}  // namespace strobilo
