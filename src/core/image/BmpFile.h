#pragma once

#include "core/image/ImageErrors.h"
#include "core/image/StripImage.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

#include <cstdint>
#include <stdexcept>

namespace strobilo {

// A file that is not a BMP file of the kinds written here.
class BmpReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the rows of an uncompressed Windows BMP file as they come, top row
// first, into a device that can seek: each goes where the bottom-up file
// keeps it, a run of rows at a time. Makes the same bytes as saveBmpFile.
class BmpRowWriter {
public:
    // Writes the headers, with the resolution in pixels per metre, and for
    // 8 bits per pixel the colour table.
    BmpRowWriter(QIODevice &device, int width, int height, int bitsPerPixel, const QList<QRgb> &colorTable,
                 std::int32_t dotsPerMetre);
    BmpRowWriter(const BmpRowWriter &) = delete;
    BmpRowWriter &operator=(const BmpRowWriter &) = delete;

    // Row y as an image of that format holds it: palette indexes, or R, G,
    // B bytes. Rows come in order, top to bottom.
    void writeRow(int y, const uchar *line);
    // Writes what is still held; false when the device refused any write,
    // or the picture is too large for a BMP file.
    bool finish();

private:
    void flush();

    QIODevice &device_;
    int width_;
    int height_;
    int bits_;
    std::uint32_t stride_ = 0;
    std::uint32_t dataStart_ = 0;
    bool ok_ = true;
    // Rows [heldTop_, nextRow_), kept bottom-up at the end of held_, as the
    // file has them.
    QByteArray held_;
    int heldTop_ = 0;
    int nextRow_ = 0;
};

// Writes image as an uncompressed Windows BMP file (file header,
// BITMAPINFOHEADER, bottom-up rows padded to four bytes; 8 bits per pixel
// with its 256-entry colour table, or 24 bits per pixel without one).
// Written as saveFileSafely writes (never over input, a device, a pipe or a
// folder; through symbolic links; atomically): on any failure FileWriteError
// is raised and an existing file of that name is left as it was.
void saveBmpFile(const StripImage &image, const QString &fileName, const QString &input = {});

// The file's bytes, as saveBmpFile writes them.
QByteArray encodeBmp(const StripImage &image);

// Reads an uncompressed 8-bit (with colour table) or 24-bit BMP file.
StripImage loadBmpFile(const QString &fileName);
StripImage decodeBmp(const QByteArray &bytes);

}  // namespace strobilo
