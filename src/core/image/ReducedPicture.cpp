/*
 * Shrinks a picture in two stages, first by whole-number block averages and then by one smooth
 * scaling to the exact size. reducedPicture picks the block factor and hands the picture to
 * blockAverage, which reads it as palette indices or as RGB bytes. blockAverage collects one row
 * of blocks at a time in a single array of sums and divides only once the last source row of those
 * blocks has been added. Null pictures and empty sizes give a null image, while a factor below 1
 * throws.
 */
#include "core/image/ReducedPicture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace strobilo {

namespace {

// Adds one source row's red, green and blue to the sums of its blocks;
// colourAt(x) gives pixel x's three bytes.
template <typename ColourAt>
void addRow(int width, int factor, std::uint32_t *sums, ColourAt colourAt)
{
    // sums moves on by three values per block in step with left. With width 10 and factor 4 the
    // blocks cover pixels 0 to 3, 4 to 7 and 8 to 9, as the end is cut off at the width.
    for (int left = 0; left < width; left += factor, sums += 3) {
        std::uint32_t red = 0, green = 0, blue = 0;
        for (int x = left, end = std::min(left + factor, width); x < end; ++x) {
            const std::uint8_t *colour = colourAt(x);
            red += colour[0];
            green += colour[1];
            blue += colour[2];
        }
        sums[0] += red;
        sums[1] += green;
        sums[2] += blue;
    }
}

}  // namespace

QImage blockAverage(const QImage &picture, int factor)
{
    if (factor < 1)
        throw std::invalid_argument("block factor below 1");
    if (picture.isNull())
        return QImage();
    const bool indexed = picture.format() == QImage::Format_Indexed8;
    // addRow needs three bytes per pixel in the order red, green, blue. RGB888 rows hold them
    // directly and indexed rows reach them through colours, so other formats are converted first.
    const QImage source = indexed || picture.format() == QImage::Format_RGB888
        ? picture
        : picture.convertToFormat(QImage::Format_RGB888);
    // A palette index may lie beyond the table; such pixels show black.
    std::vector<std::array<std::uint8_t, 3>> colours(256, {0, 0, 0});
    if (indexed) {
        const QList<QRgb> table = source.colorTable();
        for (int i = 0; i < std::min<int>(table.size(), 256); ++i)
            colours[i] = {std::uint8_t(qRed(table[i])), std::uint8_t(qGreen(table[i])), std::uint8_t(qBlue(table[i]))};
    }

    const int width = source.width();
    const int height = source.height();
    // Rounds up, so that leftover columns get a block of their own: width 10 with factor 4 gives
    // 13 / 4 = 3 blocks.
    const int blocksAcross = (width + factor - 1) / factor;
    const int blocksDown = (height + factor - 1) / factor;
    QImage reduced(blocksAcross, blocksDown, QImage::Format_RGB32);
    if (reduced.isNull())
        return QImage();
    // One 32-bit sum has room for a block of 4096 × 4096 pixels at 255 each, with the rounding
    // added below.
    std::vector<std::uint32_t> sums(3 * std::size_t(blocksAcross));
    for (int by = 0; by < blocksDown; ++by) {
        // The array is shared by all rows of blocks, so without this each would also contain the
        // ones above it.
        std::fill(sums.begin(), sums.end(), 0);
        const int top = by * factor;
        const int rows = std::min(factor, height - top);
        for (int y = top; y < top + rows; ++y) {
            const auto *line = source.constScanLine(y);
            if (indexed)
                addRow(width, factor, sums.data(), [&](int x) { return colours[line[x]].data(); });
            else
                addRow(width, factor, sums.data(), [&](int x) { return line + 3 * x; });
        }
        auto *out = reinterpret_cast<QRgb *>(reduced.scanLine(by));
        for (int bx = 0; bx < blocksAcross; ++bx) {
            // Blocks at the right and lower edges divide by the pixels they really hold; the full
            // factor squared would darken them. Adding half the count rounds to nearest: a sum of
            // 10 over 4 pixels gives 12 / 4 = 3.
            const std::uint32_t count = std::uint32_t(rows) * std::uint32_t(std::min(factor, width - bx * factor));
            const std::uint32_t *sum = sums.data() + 3 * bx;
            out[bx] = qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count),
                           int((sum[2] + count / 2) / count));
        }
    }
    return reduced;
}

QImage reducedPicture(const QImage &picture, QSize size)
{
    // An empty size must be turned away here, as the factor is found by dividing by its width and
    // height.
    if (picture.isNull() || size.isEmpty())
        return QImage();
    // The largest whole block that still leaves at least size to scale from.
    const int factor = std::max(1, std::min(picture.width() / size.width(), picture.height() / size.height()));
    // For 1000 × 40000 pixels shown at 300 × 9000 the factor is min(3, 4) = 3, and the blocks make
    // 334 × 13334 pixels. When a side is to grow, the factor is 1 and the scaling below does all
    // the work.
    const QImage blocks = factor > 1 ? blockAverage(picture, factor) : picture.convertToFormat(QImage::Format_RGB32);
    if (blocks.size() == size)
        return blocks;
    return blocks.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

}  // namespace strobilo
