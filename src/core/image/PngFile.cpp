#include "core/image/PngFile.h"

#include <QByteArray>
#include <QIODevice>

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace strobilo {

// Written here rather than through QImageWriter: Qt's libpng tries every
// row filter on every row and keeps the best, which on a 1920 x 1080 RGB
// picture cost four times what the one "up" filter and zlib's fastest
// level cost together, for files a few per cent larger (still about the
// size of FFmpeg's own PNG files). A series of whole frames spends most of
// its time here.

namespace {

// zlib's fastest level; the "up" filter already turns flat or vertically
// even areas into runs of zeros, which it packs well.
constexpr int CompressionLevel = 1;
constexpr unsigned char UpFilter = 2;
// Compressed data is written in IDAT chunks of at most this many bytes.
constexpr std::size_t ChunkData = std::size_t(1) << 18;

void appendBigEndian(QByteArray &out, std::uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// One chunk: length, type, data and the CRC of type and data.
bool writeChunk(QIODevice &device, const char (&type)[5], const unsigned char *data, std::size_t length)
{
    QByteArray chunk;
    chunk.reserve(qsizetype(length) + 12);
    appendBigEndian(chunk, std::uint32_t(length));
    chunk.append(type, 4);
    chunk.append(reinterpret_cast<const char *>(data), qsizetype(length));
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
    // Without data, as crc32 takes a null pointer for its start.
    if (length > 0)
        crc = crc32(crc, data, uInt(length));
    appendBigEndian(chunk, std::uint32_t(crc));
    return device.write(chunk) == chunk.size();
}

bool writeChunk(QIODevice &device, const char (&type)[5], const QByteArray &data)
{
    return writeChunk(device, type, reinterpret_cast<const unsigned char *>(data.constData()),
                      std::size_t(data.size()));
}

// Deflates the filtered rows into IDAT chunks as its buffer fills.
class IdatStream {
public:
    explicit IdatStream(QIODevice &device) : device_(device), out_(ChunkData)
    {
        if (deflateInit(&stream_, CompressionLevel) != Z_OK)
            throw std::bad_alloc();
        stream_.next_out = out_.data();
        stream_.avail_out = uInt(out_.size());
    }
    ~IdatStream() { deflateEnd(&stream_); }
    IdatStream(const IdatStream &) = delete;
    IdatStream &operator=(const IdatStream &) = delete;

    bool add(const unsigned char *data, std::size_t length, bool last)
    {
        stream_.next_in = const_cast<Bytef *>(data);
        stream_.avail_in = uInt(length);
        for (;;) {
            const int result = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR)
                return false;
            if (stream_.avail_out == 0 || result == Z_STREAM_END) {
                if (!writeChunk(device_, "IDAT", out_.data(), out_.size() - stream_.avail_out))
                    return false;
                stream_.next_out = out_.data();
                stream_.avail_out = uInt(out_.size());
            }
            if (result == Z_STREAM_END || (!last && stream_.avail_in == 0 && stream_.avail_out != 0))
                return true;
        }
    }

private:
    QIODevice &device_;
    z_stream stream_{};
    std::vector<unsigned char> out_;
};

// The row minus the one above it, byte by byte, behind the filter's byte.
void filterUp(const unsigned char *row, const unsigned char *above, unsigned char *out, std::size_t length)
{
    out[0] = UpFilter;
    ++out;
    if (!above) {
        for (std::size_t i = 0; i < length; ++i)
            out[i] = row[i];
        return;
    }
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<unsigned char>(row[i] - above[i]);
}

}  // namespace

bool writePng(const StripImage &image, QIODevice &device)
{
    const QImage &pixels = image.pixels();
    const bool palette = image.bitsPerPixel() == 8;
    const auto width = std::uint32_t(pixels.width());
    const auto height = std::uint32_t(pixels.height());

    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (device.write(signature, 8) != 8)
        return false;
    QByteArray header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.append(char(8));               // bits per sample
    header.append(char(palette ? 3 : 2)); // colour type: palette or RGB
    header.append(3, char(0));            // deflate, adaptive filtering, no interlace
    if (!writeChunk(device, "IHDR", header))
        return false;
    if (palette) {
        QByteArray colours;
        for (const QRgb colour : pixels.colorTable())
            for (const int sample : {qRed(colour), qGreen(colour), qBlue(colour)})
                colours.append(char(sample));
        if (!writeChunk(device, "PLTE", colours))
            return false;
    }
    QByteArray resolution;
    appendBigEndian(resolution, std::uint32_t(pixels.dotsPerMeterX()));
    appendBigEndian(resolution, std::uint32_t(pixels.dotsPerMeterY()));
    resolution.append(char(1));  // per metre
    if (!writeChunk(device, "pHYs", resolution))
        return false;

    const std::size_t rowBytes = std::size_t(width) * (palette ? 1 : 3);
    std::vector<unsigned char> filtered(rowBytes + 1);
    IdatStream data(device);
    for (std::uint32_t y = 0; y < height; ++y) {
        filterUp(pixels.constScanLine(int(y)), y > 0 ? pixels.constScanLine(int(y) - 1) : nullptr, filtered.data(),
                 rowBytes);
        if (!data.add(filtered.data(), filtered.size(), y + 1 == height))
            return false;
    }
    return writeChunk(device, "IEND", nullptr, 0);
}

}  // namespace strobilo
