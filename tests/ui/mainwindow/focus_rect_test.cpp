/*
 * Checks a dotted rectangle frame drawn by inverting pixels. Each table row draws it into a
 * picture of noise, counts the changed pixels, tests that each was inverted exactly, then draws
 * again and expects the untouched picture back.
 */
#include "ui/mainwindow/FocusRect.h"

#include <QRandomGenerator>
#include <QTest>

using namespace strobilo;

Q_DECLARE_METATYPE(strobilo::IntRect)

namespace {

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
    }
    return image;
}

// Both images must have the same size, since the loops run over a's.
int changedPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

}  // namespace

class FocusRectTest : public QObject {
    Q_OBJECT
private slots:
    void framesOfDotsThatDrawingTwiceErases_data()
    {
        QTest::addColumn<IntRect>("rect");
        QTest::addColumn<int>("dots");
        // 10 x 6 frame: 2 x 10 + 2 x 4 = 28 frame pixels, half of them dotted.
        QTest::newRow("inside") << IntRect{4, 4, 14, 10} << 14;
        QTest::newRow("one pixel high") << IntRect{4, 4, 14, 5} << 5;
        QTest::newRow("one pixel wide") << IntRect{5, 2, 6, 12} << 5;
        QTest::newRow("single pixel on a dot") << IntRect{2, 2, 3, 3} << 1;
        QTest::newRow("no area") << IntRect{0, 0, 0, 0} << 0;
        QTest::newRow("reversed draws nothing") << IntRect{14, 10, 4, 4} << 0;
        // On the 20 x 16 picture only the bottom edge, row 7, is visible: 20 pixels, half of them
        // dots, make 10.
        QTest::newRow("cut off at the edges") << IntRect{-10, -10, 30, 8} << 10;
    }
    void framesOfDotsThatDrawingTwiceErases()
    {
        QFETCH(IntRect, rect);
        QFETCH(int, dots);
        const QImage original = noise(20, 16);
        QImage picture = original;
        drawXorFocusRect(picture, rect);
        QCOMPARE(changedPixels(original, picture), dots);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // The mask flips the 24 colour bits and keeps alpha, so inverting a pixel twice
                // restores it.
                if (picture.pixel(x, y) != original.pixel(x, y))
                    QCOMPARE(picture.pixel(x, y), original.pixel(x, y) ^ 0x00FFFFFFu);
            }
        }
        drawXorFocusRect(picture, rect);
        QCOMPARE(picture, original);
    }
};

QTEST_MAIN(FocusRectTest)
#include "focus_rect_test.moc"
