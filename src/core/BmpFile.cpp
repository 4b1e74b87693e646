/*
 * Converts strip images to and from Windows bitmap files, with 8 bits and a palette or 24 bits per
 * pixel. writeBmp produces the bytes both for encodeBmp, which collects them in memory, and for
 * saveBmpFile, which sends them to a file; decodeBmp is the reverse and also serves loadBmpFile.
 * The writer stores rows bottom-up, while the reader takes either order. Colours are swapped in
 * both directions, since the file puts blue first and the picture in memory red.
 */
#include "core/BmpFile.h"

#include "core/OutputFile.h"

#include <QBuffer>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <limits>

namespace strobilo {

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
// Also the shortest info header decodeBmp accepts; of a longer one it reads fields from these
// first 40 bytes.
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t PaletteEntries = 256;

// Rounds up to whole units of 4 bytes, as the format pads its rows: 5 pixels of 24 bits are 15
// bytes, stored as 16.
std::uint32_t rowSize(std::uint32_t width, std::uint32_t bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// Appends to the caller's array, which is held by reference and must outlive the writer. Direct
// appends to the same array can be mixed in, and the bytes still follow in order of the calls.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(QByteArray &out) : out_(out) {}
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }

private:
    void put(std::uint32_t v, int bytes)
    {
        // Lowest byte first, whatever the machine's own byte order: 1078 as 32 bits becomes 36 04
        // 00 00 in hexadecimal.
        for (int i = 0; i < bytes; ++i)
            out_.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    QByteArray &out_;
};

// Checks no bounds: the caller must make sure that four bytes exist from this offset on.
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

// Streams the file row by row, so saving needs no second copy of a large
// picture in memory. False when the device refuses a write.
bool writeBmp(const StripImage &image, QIODevice &device)
{
    if (image.isNull())
        throw std::invalid_argument("no image to write");
    const QImage &pixels = image.pixels();
    const auto width = static_cast<std::uint32_t>(pixels.width());
    const auto height = static_cast<std::uint32_t>(pixels.height());
    const std::uint32_t bits = static_cast<std::uint32_t>(image.bitsPerPixel());
    const std::uint32_t paletteBytes = bits == 8 ? PaletteEntries * 4 : 0;
    // Pixels start after 14 + 40 = 54 bytes, or at 1078 when the 1024 bytes of palette come
    // between.
    const std::uint32_t offBits = FileHeaderSize + InfoHeaderSize + paletteBytes;
    const std::uint32_t stride = rowSize(width, bits);
    // Counted in 64 bits because the size fields of the file hold 32. A picture too large for them
    // returns false before anything has been written.
    const std::uint64_t imageBytes = std::uint64_t(stride) * height;
    if (offBits + imageBytes > std::numeric_limits<std::uint32_t>::max())
        return false;

    QByteArray head;
    head.reserve(static_cast<qsizetype>(offBits));
    LittleEndianWriter w(head);
    head.append("BM", 2);
    w.u32(static_cast<std::uint32_t>(offBits + imageBytes));
    w.u16(0);
    w.u16(0);
    w.u32(offBits);

    w.u32(InfoHeaderSize);
    w.i32(static_cast<std::int32_t>(width));
    w.i32(static_cast<std::int32_t>(height));  // positive: rows bottom-up
    w.u16(1);
    w.u16(static_cast<std::uint16_t>(bits));
    w.u32(0);  // BI_RGB, uncompressed
    w.u32(static_cast<std::uint32_t>(imageBytes));
    // No resolution is recorded, so the same picture gives the same bytes
    // on every machine whatever its screen resolution.
    w.i32(0);
    w.i32(0);
    w.u32(bits == 8 ? PaletteEntries : 0);
    w.u32(0);

    if (bits == 8) {
        // Entries go out as blue, green, red and a zero. offBits has already counted 256 of them,
        // so the colour table must hold exactly that many, or the pixels would not start where the
        // header says.
        for (QRgb c : pixels.colorTable()) {
            head.append(static_cast<char>(qBlue(c)));
            head.append(static_cast<char>(qGreen(c)));
            head.append(static_cast<char>(qRed(c)));
            head.append('\0');
        }
    }
    if (device.write(head) != head.size())
        return false;

    const std::uint32_t used = width * (bits / 8);
    // Starts as zeros, and the loop replaces just the first used bytes, so the padding at the end
    // stays zero in each row.
    QByteArray row(static_cast<qsizetype>(stride), '\0');
    // The bottom row goes first, to agree with the positive height in the header.
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const uchar *line = pixels.constScanLine(y);
        if (bits == 8) {
            std::memcpy(row.data(), line, used);
        } else {
            // Format_RGB888 stores R, G, B; the file wants B, G, R.
            char *dst = row.data();
            for (std::uint32_t x = 0; x < width; ++x) {
                dst[3 * x] = static_cast<char>(line[3 * x + 2]);
                dst[3 * x + 1] = static_cast<char>(line[3 * x + 1]);
                dst[3 * x + 2] = static_cast<char>(line[3 * x]);
            }
        }
        if (device.write(row) != row.size())
            return false;
    }
    return true;
}

}  // namespace

QByteArray encodeBmp(const StripImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The device is a memory buffer, so a false result is taken to mean that the size limit was
    // exceeded.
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
    // 54 bytes cover the header fields read below, the last of which ends at offset 49.
    if (bytes.size() < qsizetype(FileHeaderSize + InfoHeaderSize) || !bytes.startsWith("BM"))
        throw EBmpReadError("not a BMP file");
    const std::uint32_t offBits = readU32(bytes, 10);
    const std::uint32_t infoSize = readU32(bytes, 14);
    const auto width = static_cast<std::int32_t>(readU32(bytes, 18));
    const auto rawHeight = static_cast<std::int32_t>(readU32(bytes, 22));
    const std::uint16_t bits = readU16(bytes, 28);
    const std::uint32_t compression = readU32(bytes, 30);
    std::uint32_t colorsUsed = readU32(bytes, 46);
    if (infoSize < InfoHeaderSize || compression != 0 || (bits != 8 && bits != 24))
        throw EBmpReadError("unsupported BMP variant");
    // The smallest 32-bit number has no positive counterpart, so negating it for the height would
    // overflow. Other negative heights are valid and mean that the rows run from top to bottom.
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min())
        throw EBmpReadError("bad BMP size");
    const bool bottomUp = rawHeight > 0;
    const std::int32_t height = bottomUp ? rawHeight : -rawHeight;
    const std::uint32_t stride = rowSize(static_cast<std::uint32_t>(width), bits);
    // A 5 x 2 picture with 24 bits at offset 54 needs 54 + 2 * 16 = 86 bytes. Padding missing from
    // the last row therefore counts as truncated as well.
    if (std::uint64_t(offBits) + std::uint64_t(stride) * std::uint64_t(height) > std::uint64_t(bytes.size()))
        throw EBmpReadError("BMP file is truncated");

    QImage image(width, height, bits == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (image.isNull())
        throw EBmpReadError("BMP image too large");
    if (bits == 8) {
        // Zero in the header stands for the full palette.
        if (colorsUsed == 0)
            colorsUsed = PaletteEntries;
        // The table follows the info header, so the length stated in the file is used: a longer
        // header moves the table back.
        const std::uint32_t tableAt = FileHeaderSize + infoSize;
        if (colorsUsed > PaletteEntries || tableAt + colorsUsed * 4 > offBits)
            throw EBmpReadError("bad BMP colour table");
        // Entries the file leaves out become black. The table thus has 256 entries whatever the
        // file states, which writeBmp needs when the picture is saved again.
        QList<QRgb> table(PaletteEntries, qRgb(0, 0, 0));
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + tableAt;
        for (std::uint32_t i = 0; i < colorsUsed; ++i)
            table[i] = qRgb(p[4 * i + 2], p[4 * i + 1], p[4 * i]);
        image.setColorTable(table);
    }
    for (std::int32_t row = 0; row < height; ++row) {
        const auto *src = reinterpret_cast<const unsigned char *>(bytes.constData()) + offBits
            + std::uint64_t(stride) * std::uint64_t(row);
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

StripImage loadBmpFile(const QString &fileName)
{
    // A file that cannot be opened raises the same exception type as a damaged one, so a caller
    // can handle both in one place.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EBmpReadError("cannot open " + fileName.toStdString());
    return decodeBmp(file.readAll());
}

}  // namespace strobilo
