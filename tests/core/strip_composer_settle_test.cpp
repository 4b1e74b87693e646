// Rows put into the pixel format early (while a capture waits for frames)
// never change the finished image: rows drawn on again afterwards are
// converted again, and a label drawn with an extent touches nothing beyond it.

#include "core/image/HalftonePalette.h"
#include "core/strip/StripComposer.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace strobilo;

namespace {

StripPlan canvasOf(int width, int height)
{
    StripPlan plan;
    plan.canvasWidth = width;
    plan.canvasHeight = height;
    return plan;
}

LayoutSettings settingsFor(int pixelFormat)
{
    LayoutSettings s = defaultLayoutSettings();
    s.pattern = 3;
    s.lineSpacing = 4;
    s.pixelFormat = pixelFormat;
    s.backColor = 0x00336699;
    return s;
}

// Colours all over the cube, so that the palette's choices show.
QImage colourfulPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 53) & 0xFF, (x * y * 7) & 0xFF));
    return image;
}

// A label painter that fills a block reaching well beyond the label point.
void wideLabel(QPainter &painter, int x, int y, int, const QString &)
{
    painter.fillRect(QRect(x - 3, y - 6, 14, 12), painter.brush());
}

// The same drawing steps; settle(composer, step) may settle rows between them.
template <typename Settle>
StripImage compose(int pixelFormat, Settle settle)
{
    StripComposer composer(canvasOf(40, 60), settingsFor(pixelFormat));
    const QImage picture = colourfulPicture(40, 30);
    composer.copyExcerpt(picture, IntRect{0, 0, 30, 10}, IntRect{10, 0, 40, 10});
    settle(composer, 0);
    composer.drawLabel(IntPoint{2, 2}, 0, QStringLiteral("a"), wideLabel, IntRect{0, 0, 10, 8});
    settle(composer, 1);
    // Back over rows settled before: an excerpt, a label with its extent,
    // and a label that may paint anywhere.
    composer.copyExcerpt(picture, IntRect{30, 10, 0, 30}, IntRect{10, 5, 40, 25});
    settle(composer, 2);
    composer.drawLabel(IntPoint{5, 20}, 90, QStringLiteral("b"), wideLabel, IntRect{2, 14, 12, 26});
    settle(composer, 3);
    composer.drawLabel(IntPoint{20, 3}, 0, QStringLiteral("c"), wideLabel);
    settle(composer, 4);
    return composer.finish();
}

void expectSameImage(const StripImage &a, const StripImage &b)
{
    ASSERT_EQ(a.bitsPerPixel(), b.bitsPerPixel());
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    ASSERT_EQ(a.pixels().colorTable(), b.pixels().colorTable());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << "at " << x << "," << y;
}

}  // namespace

TEST(StripComposerSettling, RowsSettledAtAnyTimeGiveTheImageOfTheWholeCanvasConvertedAtTheEnd)
{
    // Settling waits for nothing: with the colour table not yet made it
    // would be skipped, and the test would prove nothing for 8 bits.
    HalftonePalette::instance();
    for (const int pixelFormat : {0, 1}) {
        SCOPED_TRACE(pixelFormat);
        // The canvas drawn without any settling, converted in one piece.
        const StripImage unsettled = compose(pixelFormat, [](StripComposer &, int) {});
        const StripImage settledEachStep = compose(pixelFormat, [](StripComposer &composer, int step) {
            composer.settleRows(0, 60);
            composer.settleRows(step * 7, step * 7 + 30);
        });
        const StripImage settledInPieces = compose(pixelFormat, [](StripComposer &composer, int step) {
            composer.settleRows(step * 12, step * 12 + 12);
            composer.settleRows(-5, 3);
            composer.settleRows(55, 90);
        });

        expectSameImage(unsettled, settledEachStep);
        expectSameImage(unsettled, settledInPieces);
    }
}

TEST(StripComposerSettling, LabelWithAnExtentPaintsOnlyInsideIt)
{
    StripComposer composer(canvasOf(30, 30), settingsFor(1));
    const QImage before = composer.canvas().copy();
    const IntRect extent{4, 5, 9, 8};
    composer.drawLabel(IntPoint{6, 6}, 0, QStringLiteral("x"), wideLabel, extent);
    const QRgb box = qRgb(0x99, 0x66, 0x33);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= extent.left && x < extent.right && y >= extent.top && y < extent.bottom;
            ASSERT_EQ(composer.canvas().pixel(x, y), inside ? box : before.pixel(x, y)) << x << "," << y;
        }
}

TEST(StripComposerSettling, FinishedImageMatchesTheWholeCanvasConvertedInOnePiece)
{
    for (const int pixelFormat : {0, 1}) {
        StripComposer composer(canvasOf(40, 60), settingsFor(pixelFormat));
        composer.copyExcerpt(colourfulPicture(40, 30), IntRect{0, 0, 30, 30}, IntRect{10, 20, 40, 50});
        composer.settleRows(0, 35);
        composer.copyExcerpt(colourfulPicture(40, 30), IntRect{30, 30, 0, 0}, IntRect{5, 15, 35, 45});
        const QImage canvas = composer.canvas().copy();
        expectSameImage(composer.finish(), StripImage::fromRgb(canvas, pixelFormat));
    }
}
