/*
 * Writes and reads uncompressed BMP pictures with 8-bit palette or 24-bit colour pixels. Encoding
 * and saving both go through writeBmp, which feeds a BmpRowWriter from the top row down. As the
 * file stores its bottom row first, the writer fills a buffer from its end backwards and writes
 * each full buffer at its place, working from the file's end towards its start. Device failures
 * are remembered in the writer and come out of finish(), which has to be called after the last
 * row. Decoding checks the header before it copies rows into a new image.
 */
#include "core/image/BmpFile.h"

#include "core/image/OutputFile.h"

#include <QBuffer>
#include <QFile>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>

namespace strobilo {

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t PaletteEntries = 256;

// Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, which (120 + 31)
// / 32 turns into 4 words, so 16 bytes for 15 bytes of pixels.
std::uint32_t rowSize(std::uint32_t width, std::uint32_t bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(QByteArray &out) : out_(out) {}
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    // The cast keeps the bit pattern, so negative numbers come out in two's complement.
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }

private:
    void put(std::uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out_.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    QByteArray &out_;
};

// Goes byte by byte through unsigned char, so neither the machine's byte order nor alignment
// matters and high bytes do not extend a sign. The caller has to make sure that four bytes exist
// at this offset.
std::uint32_t readU32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t readU16(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Rows are gathered into runs of about this many bytes before a write.
constexpr qsizetype heldBytes = qsizetype(1) << 20;

// Streams the file row by row, so saving needs no second copy of a large
// picture in memory. False when the device refuses a write.
bool writeBmp(const StripImage &image, QIODevice &device)
{
    if (image.isNull())
        throw std::invalid_argument("no image to write");
    const QImage &pixels = image.pixels();
    BmpRowWriter writer(device, pixels.width(), pixels.height(), image.bitsPerPixel(), pixels.colorTable(),
                        image.dotsPerMetre());
    for (int y = 0; y < pixels.height(); ++y)
        writer.writeRow(y, pixels.constScanLine(y));
    return writer.finish();
}

}  // namespace

BmpRowWriter::BmpRowWriter(QIODevice &device, int width, int height, int bitsPerPixel, const QList<QRgb> &colorTable,
                           std::int32_t dotsPerMetre)
    : device_(device), width_(width), height_(height), bits_(bitsPerPixel)
{
    const auto w = static_cast<std::uint32_t>(width);
    const auto bits = static_cast<std::uint32_t>(bitsPerPixel);
    const std::uint32_t paletteBytes = bits == 8 ? PaletteEntries * 4 : 0;
    // The pixels start at byte 54 for 24 bits, and at 14 + 40 + 1024 = 1078 for 8 bits.
    dataStart_ = FileHeaderSize + InfoHeaderSize + paletteBytes;
    stride_ = rowSize(w, bits);
    const std::uint64_t imageBytes = std::uint64_t(stride_) * static_cast<std::uint32_t>(height);
    // The header holds the file size in 32 bits, so the sum is formed in 64 bits and compared
    // before anything is written. An 8-bit picture also needs a full palette, because the header
    // announces 256 entries.
    if (dataStart_ + imageBytes > std::numeric_limits<std::uint32_t>::max()
        || (bits == 8 && colorTable.size() != qsizetype(PaletteEntries))) {
        ok_ = false;
        return;
    }

    QByteArray head;
    head.reserve(static_cast<qsizetype>(dataStart_));
    LittleEndianWriter out(head);
    head.append("BM", 2);
    out.u32(static_cast<std::uint32_t>(dataStart_ + imageBytes));
    out.u16(0);
    out.u16(0);
    out.u32(dataStart_);

    out.u32(InfoHeaderSize);
    out.i32(static_cast<std::int32_t>(width));
    // The sign matters to decodeBmp as well, which takes a negative height as rows stored
    // top-down.
    out.i32(static_cast<std::int32_t>(height));  // positive: rows bottom-up
    out.u16(1);
    out.u16(static_cast<std::uint16_t>(bits));
    out.u32(0);  // BI_RGB, uncompressed
    out.u32(static_cast<std::uint32_t>(imageBytes));
    out.i32(dotsPerMetre);
    out.i32(dotsPerMetre);
    out.u32(bits == 8 ? PaletteEntries : 0);
    out.u32(0);

    if (bits == 8) {
        for (QRgb c : colorTable) {
            head.append(static_cast<char>(qBlue(c)));
            head.append(static_cast<char>(qGreen(c)));
            head.append(static_cast<char>(qRed(c)));
            // Each palette entry takes four bytes, the last of them unused.
            head.append('\0');
        }
    }
    ok_ = device_.write(head) == head.size();
    // Holds at least one row, however wide, and no more than the picture has. A picture 1920 wide
    // at 24 bits has rows of 5760 bytes, so 182 of them fit.
    const qsizetype rows = std::clamp<qsizetype>(heldBytes / stride_, 1, std::max(height, 1));
    // The zeros also serve as row padding: writeRow touches only the pixel bytes of a slot, so the
    // padding stays zero when the buffer is used again.
    held_.resize(rows * stride_, '\0');
}

void BmpRowWriter::writeRow(int y, const uchar *line)
{
    // The slot and the file offset both follow from the count of rows so far, so a skipped or
    // repeated row would shift the ones after it.
    if (y != nextRow_ || y >= height_)
        throw std::invalid_argument("BMP rows must come once each, top to bottom");
    // After a failure rows are still counted, so the order check goes on working, but their pixels
    // are dropped.
    if (!ok_) {
        ++nextRow_;
        return;
    }
    const qsizetype capacity = held_.size() / stride_;
    if (nextRow_ - heldTop_ == capacity)
        flush();
    // Slots fill from the back: with room for 4 rows, row 0 goes to slot 3 and row 3 to slot 0,
    // which puts the held rows in file order for a single write.
    char *dst = held_.data() + (capacity - 1 - (nextRow_ - heldTop_)) * stride_;
    const std::uint32_t used = static_cast<std::uint32_t>(width_) * static_cast<std::uint32_t>(bits_ / 8);
    if (bits_ == 8) {
        std::memcpy(dst, line, used);
    } else {
        // Format_RGB888 stores R, G, B; the file wants B, G, R.
        for (int x = 0; x < width_; ++x) {
            dst[3 * x] = static_cast<char>(line[3 * x + 2]);
            dst[3 * x + 1] = static_cast<char>(line[3 * x + 1]);
            dst[3 * x + 2] = static_cast<char>(line[3 * x]);
        }
    }
    ++nextRow_;
}

void BmpRowWriter::flush()
{
    const qsizetype count = nextRow_ - heldTop_;
    if (count == 0 || !ok_) {
        heldTop_ = nextRow_;
        return;
    }
    // The lowest of the held rows comes first in the file.
    const qint64 at = dataStart_ + qint64(height_ - nextRow_) * stride_;
    const qsizetype capacity = held_.size() / stride_;
    const char *first = held_.constData() + (capacity - count) * stride_;
    // With 10 rows and room for 4, the first flush writes rows 0 to 3 at row place 6 of the file,
    // and the last writes rows 8 and 9 at place 0 from slot 2 on. The offsets count from the
    // device's start, and a picture of several runs needs a device that can seek. A short write
    // counts as a failure.
    ok_ = (device_.pos() == at || device_.seek(at)) && device_.write(first, count * stride_) == count * stride_;
    heldTop_ = nextRow_;
}

// Writes the rows still held; the answer is also false when fewer than height_ rows came.
bool BmpRowWriter::finish()
{
    flush();
    return ok_ && nextRow_ == height_;
}

QByteArray encodeBmp(const StripImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writeBmp(image, buffer))
        throw std::length_error("image too large for a BMP file");
    return bytes;
}

void saveBmpFile(const StripImage &image, const QString &fileName, const QString &input)
{
    saveFileSafely(fileName, input, [&](QIODevice &file) { return writeBmp(image, file); });
}

StripImage decodeBmp(const QByteArray &bytes)
{
    // These 54 bytes cover each fixed header field read below, the last of which ends at byte 50.
    if (bytes.size() < qsizetype(FileHeaderSize + InfoHeaderSize) || !bytes.startsWith("BM"))
        throw BmpReadError("not a BMP file");
    const std::uint32_t offBits = readU32(bytes, 10);
    const std::uint32_t infoSize = readU32(bytes, 14);
    const auto width = static_cast<std::int32_t>(readU32(bytes, 18));
    const auto rawHeight = static_cast<std::int32_t>(readU32(bytes, 22));
    const std::uint16_t bits = readU16(bytes, 28);
    const std::uint32_t compression = readU32(bytes, 30);
    std::uint32_t colorsUsed = readU32(bytes, 46);
    // A longer info header is accepted, but only its first 40 bytes are interpreted; the palette
    // is looked for after its full length.
    if (infoSize < InfoHeaderSize || compression != 0 || (bits != 8 && bits != 24))
        throw BmpReadError("unsupported BMP variant");
    // The smallest 32-bit number has no positive counterpart, so negating it below would overflow.
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min())
        throw BmpReadError("bad BMP size");
    const bool bottomUp = rawHeight > 0;
    const std::int32_t height = bottomUp ? rawHeight : -rawHeight;
    const std::uint32_t stride = rowSize(static_cast<std::uint32_t>(width), bits);
    if (std::uint64_t(offBits) + std::uint64_t(stride) * std::uint64_t(height) > std::uint64_t(bytes.size()))
        throw BmpReadError("BMP file is truncated");

    QImage image(width, height, bits == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (image.isNull())
        throw BmpReadError("BMP image too large");
    if (bits == 8) {
        // A count of zero stands for the full palette in this format.
        if (colorsUsed == 0)
            colorsUsed = PaletteEntries;
        const std::uint32_t tableAt = FileHeaderSize + infoSize;
        if (colorsUsed > PaletteEntries || tableAt + colorsUsed * 4 > offBits)
            throw BmpReadError("bad BMP colour table");
        // Entries the file leaves out stay black, so the table has the 256 colours that
        // BmpRowWriter asks for when the picture is saved again.
        QList<QRgb> table(PaletteEntries, qRgb(0, 0, 0));
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + tableAt;
        for (std::uint32_t i = 0; i < colorsUsed; ++i)
            table[i] = qRgb(p[4 * i + 2], p[4 * i + 1], p[4 * i]);
        image.setColorTable(table);
    }
    for (std::int32_t row = 0; row < height; ++row) {
        const auto *src = reinterpret_cast<const unsigned char *>(bytes.constData()) + offBits
            + std::uint64_t(stride) * std::uint64_t(row);
        // In a bottom-up file of 10 rows, stored row 0 becomes picture row 9.
        uchar *dst = image.scanLine(bottomUp ? height - 1 - row : row);
        if (bits == 8) {
            std::memcpy(dst, src, static_cast<std::size_t>(width));
        } else {
            for (std::int32_t x = 0; x < width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
    }
    return StripImage::fromFormatted(std::move(image));
}

// Reads the whole file into memory first. A file that cannot be opened raises the same
// BmpReadError as bad contents, so callers have one type to catch for both.
StripImage loadBmpFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw BmpReadError("cannot open " + fileName.toStdString());
    return decodeBmp(file.readAll());
}

}  // namespace strobilo
