// Pictures reduced for display: every source pixel keeps its share, so thin
// lines of a long strip neither vanish nor flicker, at any format shown.

#include "core/image/ReducedPicture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace strobilo;

namespace {

// White, with a black line on every period-th row from the first.
QImage linedPicture(QSize size, int period, QImage::Format format = QImage::Format_RGB888, int first = 0)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(Qt::white);
    for (int y = first; y < size.height(); y += period)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture.convertToFormat(format);
}

int rowGrey(const QImage &picture, int y)
{
    int sum = 0;
    for (int x = 0; x < picture.width(); ++x)
        sum += qGray(picture.pixel(x, y));
    return sum / picture.width();
}

TEST(BlockAverage, EachBlockIsTheMeanOfItsPixels)
{
    // Blocks of 8 rows hold one black line each, blocks of 4 every other one.
    const QImage eighths = blockAverage(linedPicture(QSize(40, 64), 8), 8);
    ASSERT_EQ(eighths.size(), QSize(5, 8));
    for (int y = 0; y < eighths.height(); ++y)
        for (int x = 0; x < eighths.width(); ++x)
            ASSERT_EQ(eighths.pixel(x, y), qRgb(223, 223, 223)) << x << "," << y;  // 255 * 7/8, rounded
    const QImage quarters = blockAverage(linedPicture(QSize(40, 64), 8), 4);
    ASSERT_EQ(quarters.size(), QSize(10, 16));
    for (int y = 0; y < quarters.height(); ++y)
        EXPECT_EQ(quarters.pixel(3, y), y % 2 ? qRgb(255, 255, 255) : qRgb(191, 191, 191)) << y;
}

TEST(BlockAverage, PartBlocksAtTheEdgesAverageOnlyTheirOwnPixels)
{
    // 10 x 10 in blocks of 4: the last column and row of blocks are 2 wide.
    QImage picture(10, 10, QImage::Format_RGB888);
    picture.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 10; ++y)
        picture.setPixel(9, y, qRgb(0, 0, 255));
    const QImage reduced = blockAverage(picture, 4);
    ASSERT_EQ(reduced.size(), QSize(3, 3));
    EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(reduced.pixel(0, y), qRgb(255, 0, 0));
        EXPECT_EQ(reduced.pixel(2, y), qRgb(128, 0, 128));
    }
}

TEST(BlockAverage, PaletteAndOtherFormatsGiveTheSameAsTrueColour)
{
    QImage picture(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 40) % 256, (y * 70) % 256, ((x + y) * 90) % 256));
    // Few enough colours for an exact palette.
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QImage expected = blockAverage(indexed.convertToFormat(QImage::Format_RGB888), 5);
    EXPECT_EQ(blockAverage(indexed, 5), expected);
    EXPECT_EQ(blockAverage(indexed.convertToFormat(QImage::Format_ARGB32), 5), expected);
    EXPECT_THROW(blockAverage(picture, 0), std::invalid_argument);
}

TEST(ReducedPicture, ThinLinesOfALongStripKeepTheirShareAtEveryZoom)
{
    // A strip's one-pixel separators, every 27 rows, reduced far. Picking
    // rows would drop most lines at one zoom and hit them at the next; here
    // the result stays as grey as the strip itself: 255 * 26/27 = 246.
    const QImage strip = linedPicture(QSize(200, 5400), 27, QImage::Format_Indexed8, 13);
    for (const QSize size : {QSize(20, 540), QSize(15, 400), QSize(7, 189), QSize(3, 77)}) {
        const QImage reduced = reducedPicture(strip, size);
        ASSERT_EQ(reduced.size(), size);
        ASSERT_EQ(reduced.format(), QImage::Format_RGB32);
        int sum = 0;
        for (int y = 0; y < reduced.height(); ++y)
            sum += rowGrey(reduced, y);
        EXPECT_NEAR(double(sum) / reduced.height(), 246, 2) << size.height();
    }
}

}  // namespace
