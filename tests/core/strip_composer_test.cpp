/*
 * Checks how a strip image is put together by comparing single pixels with values worked out in
 * the tests. The helpers supply a plan that holds just a canvas size, settings based on the
 * defaults, and a source picture whose colours encode its coordinates. A composer paints the white
 * ground and the pattern lines as it is constructed, takes excerpts and labels on top, and hands
 * out the result in the chosen pixel format through finish(). The last test covers sizes that are
 * refused before a composer exists.
 */
#include "core/image/HalftonePalette.h"
#include "core/strip/StripComposer.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace strobilo;

namespace {

// The alpha byte has to be FF because QImage::pixel() reports RGB32 pixels as opaque; 0x00FFFFFF
// would compare unequal to a white pixel.
constexpr QRgb White = 0xFFFFFFFF;

// Fills in the canvas size alone. That is enough here because the tests pass excerpt rectangles
// and label points straight to the composer instead of taking them from the plan.
StripPlan canvasOf(int width, int height)
{
    StripPlan plan;
    plan.canvasWidth = width;
    plan.canvasHeight = height;
    return plan;
}

LayoutSettings settingsWith(int pattern, int lineSpacing = 10, int pixelFormat = 1)
{
    LayoutSettings s = defaultLayoutSettings();
    s.pattern = pattern;
    s.lineSpacing = lineSpacing;
    s.pixelFormat = pixelFormat;
    return s;
}

// Every pixel tells where it came from: red = x, green = y.
QImage coordinateImage(int width, int height)
{
    // Coordinates must stay below 256, since qRgb() keeps 8 bits per channel. The constant blue of
    // 99 tells source pixel (0, 0) from black, which the test with a source beyond the client area
    // depends on.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 99));
    return image;
}

}  // namespace

TEST(StripComposer, GroundIsWhiteWhateverTheLabelColour)
{
    LayoutSettings s = settingsWith(0);
    s.backColor = 0x000000FF;  // red labels
    const StripComposer composer(canvasOf(17, 11), s);
    const QImage &canvas = composer.canvas();
    ASSERT_EQ(canvas.size(), QSize(17, 11));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(canvas.pixel(x, y), White) << x << "," << y;
}

TEST(StripComposer, PatternLinesLieOnMultiplesOfTheSpacing)
{
    const int spacing = 5;
    for (int pattern = 0; pattern <= 3; ++pattern) {
        const StripComposer composer(canvasOf(23, 16), settingsWith(pattern, spacing));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 23; ++x) {
                // The pattern's bit of value 1 asks for horizontal lines, the bit of value 2 for
                // vertical ones. With spacing 5, pattern 1 colours rows 0, 5, 10 and 15, and
                // pattern 3 adds columns 0 to 20 in steps of 5.
                const bool onLine = ((pattern & 1) && y % spacing == 0) || ((pattern & 2) && x % spacing == 0);
                ASSERT_EQ(composer.canvas().pixel(x, y), onLine ? PatternLineColor : White)
                    << "pattern " << pattern << " at " << x << "," << y;
            }
    }
}

TEST(StripComposer, HorizontalLinesComeFirstAndSpanTheCanvas)
{
    const std::vector<PatternLine> lines = patternLines(23, 16, 3, 5);
    const std::vector<PatternLine> expected{
        {{0, 0}, {23, 0}},  {{0, 5}, {23, 5}},  {{0, 10}, {23, 10}}, {{0, 15}, {23, 15}},
        {{0, 0}, {0, 16}},  {{5, 0}, {5, 16}},  {{10, 0}, {10, 16}}, {{15, 0}, {15, 16}},
        {{20, 0}, {20, 16}},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(patternLines(23, 16, 0, 5).empty());
    EXPECT_THROW(patternLines(23, 16, 3, 0), std::invalid_argument);
}

TEST(StripComposer, ExcerptIsCopiedPixelForPixelAndMirroredByReversedCorners)
{
    const QImage client = coordinateImage(64, 48);
    // Right and bottom are exclusive, so this is 20 by 8 pixels, the same extent as the sources
    // below, and nothing needs scaling.
    const IntRect dest{3, 4, 23, 12};
    const struct {
        const char *name;
        IntRect source;
        // The expected mapping is a plain function pointer, which the lambdas convert to because
        // they capture nothing. For a source running from 30 down to 10, column 0 reads x = 29 and
        // column 19 reads x = 10: the excluded edge stays excluded after the swap.
        int (*sourceX)(int i);
        int (*sourceY)(int j);
    } cases[] = {
        {"ordered", {10, 20, 30, 28}, [](int i) { return 10 + i; }, [](int j) { return 20 + j; }},
        {"right before left", {30, 20, 10, 28}, [](int i) { return 29 - i; }, [](int j) { return 20 + j; }},
        {"bottom above top", {10, 28, 30, 20}, [](int i) { return 10 + i; }, [](int j) { return 27 - j; }},
        {"both reversed", {30, 28, 10, 20}, [](int i) { return 29 - i; }, [](int j) { return 27 - j; }},
    };
    for (const auto &c : cases) {
        StripComposer composer(canvasOf(30, 16), settingsWith(0));
        composer.copyExcerpt(client, c.source, dest);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool inside = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
                const QRgb expected =
                    inside ? qRgb(c.sourceX(x - dest.left), c.sourceY(y - dest.top), 99) : White;
                ASSERT_EQ(composer.canvas().pixel(x, y), expected) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(StripComposer, SourceBeyondTheClientAreaCopiesBlack)
{
    const QImage client = coordinateImage(8, 8);
    const struct {
        IntRect source;
        int (*sourceX)(int i);
        int (*sourceY)(int j);
    } cases[] = {
        {{5, -2, 11, 4}, [](int i) { return 5 + i; }, [](int j) { return -2 + j; }},
        {{2, 9, -4, 3}, [](int i) { return 1 - i; }, [](int j) { return 8 - j; }},
    };
    for (const auto &c : cases) {
        StripComposer composer(canvasOf(6, 6), settingsWith(0));
        composer.copyExcerpt(client, c.source, IntRect{0, 0, 6, 6});
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // In the second case x runs from 1 down to -4 and y from 8 down to 3. The top row
                // is therefore black, and below it the first two columns hold client pixels,
                // already mirrored.
                const int sx = c.sourceX(x), sy = c.sourceY(y);
                const bool inside = sx >= 0 && sx < 8 && sy >= 0 && sy < 8;
                ASSERT_EQ(composer.canvas().pixel(x, y), inside ? qRgb(sx, sy, 99) : qRgb(0, 0, 0))
                    << c.source.left << " at " << x << "," << y;
            }
    }
}

TEST(StripComposer, LabelPainterGetsPointAngleTextAndTheLabelColour)
{
    LayoutSettings s = settingsWith(0);
    s.backColor = 0x00336699;  // 0x00BBGGRR
    StripComposer composer(canvasOf(40, 30), s);
    // The angle starts at -1, so the checks after the call fail if drawLabel() returns without
    // having run the painter callback.
    int seenX = 0, seenY = 0, seenAngle = -1;
    QString seenText;
    composer.drawLabel(IntPoint{7, 9}, 90, QStringLiteral(" 0,00"),
                       [&](QPainter &painter, int x, int y, int angle, const QString &text) {
                           seenX = x;
                           seenY = y;
                           seenAngle = angle;
                           seenText = text;
                           EXPECT_EQ(painter.brush().color(), QColor(0x99, 0x66, 0x33));
                           EXPECT_EQ(painter.background().color(), QColor(0x99, 0x66, 0x33));
                           painter.fillRect(x, y, 3, 2, painter.brush());
                       });
    EXPECT_EQ(seenX, 7);
    EXPECT_EQ(seenY, 9);
    EXPECT_EQ(seenAngle, 90);
    EXPECT_EQ(seenText, QStringLiteral(" 0,00"));
    EXPECT_EQ(composer.canvas().pixel(9, 10), qRgb(0x99, 0x66, 0x33));
    EXPECT_EQ(composer.canvas().pixel(10, 10), White);
    // Labels are laid out for 96 dots per inch: 10 points are 13 pixels.
    EXPECT_EQ(composer.canvas().logicalDpiY(), 96);
}

TEST(StripComposer, FinishGivesThePixelFormatOfTheSettings)
{
    const QImage client = coordinateImage(16, 16);
    for (int pixelFormat : {0, 1}) {
        StripComposer composer(canvasOf(12, 12), settingsWith(3, 4, pixelFormat));
        // Source (3, 2) lands on (8, 7), being 2 right and 1 down from either corner. Column 8 is
        // also a pattern line at spacing 4, so the check at that pixel shows that the excerpt
        // covers the lines.
        composer.copyExcerpt(client, IntRect{1, 1, 5, 5}, IntRect{6, 6, 10, 10});
        const StripImage image = composer.finish();
        ASSERT_EQ(image.width(), 12);
        ASSERT_EQ(image.height(), 12);
        EXPECT_EQ(image.bitsPerPixel(), pixelFormat == 0 ? 8 : 24);
        // Ground and lines are palette colours, so they survive 8 bits exactly.
        EXPECT_EQ(image.pixel(1, 1), White);
        EXPECT_EQ(image.pixel(4, 1), PatternLineColor);
        const QRgb copied = client.pixel(3, 2);
        const QRgb expected = pixelFormat == 0
            ? HalftonePalette::instance().color(HalftonePalette::instance().nearestIndex(copied))
            : copied;
        EXPECT_EQ(image.pixel(8, 7), expected);
    }
}

TEST(StripComposer, RefusesImagesTooLargeOrEmptyWithTheirSize)
{
    using Reason = ImageTooLarge::Reason;
    // The bound is 8192 x 16384 = 134217728 pixels and applies to the area, not to a side: a
    // canvas one pixel wide fails at a height of 200000000. A zero or negative side is reported as
    // NoArea instead.
    const struct {
        int width, height;
        Reason reason;
    } cases[] = {
        {100000, 100000, Reason::OverLimit},
        {1, 200000000, Reason::OverLimit},
        {40000, 3356, Reason::OverLimit},  // 134 240 000 pixels, just above the bound
        {0, 50, Reason::NoArea},
        {50, -3, Reason::NoArea},
    };
    for (const auto &c : cases) {
        try {
            StripComposer composer(canvasOf(c.width, c.height), settingsWith(3));
            ADD_FAILURE() << c.width << " x " << c.height << " accepted";
        } catch (const ImageTooLarge &e) {
            EXPECT_EQ(e.reason(), c.reason) << e.what();
            EXPECT_EQ(e.width(), c.width);
            EXPECT_EQ(e.height(), c.height);
        }
    }
    EXPECT_NO_THROW(ensureImageCanBeCreated(8192, 16384));  // exactly the bound
}
