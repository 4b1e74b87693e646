// A strip run that finishes rows while it waits for frames (labels with an
// extent) makes the same image as one that converts everything at the end,
// in every direction the slots can run.

#include "FilmFixtures.h"

#include "core/strip/StripCapture.h"
#include "core/strip/PlayerCapture.h"
#include "player/MediaPlayer.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

// A label box that now and then reaches back over the slots before it,
// onto rows the run may have finished already.
IntRect labelBox(int x, int y, int, const QString &)
{
    // The division groups x + y into runs of seven, and every fourth run reaches back 90 pixels. A
    // label at (10, 20) has 30 / 7 = 4 and 4 % 4 = 0, so its box runs from (-80, -70) to (40, 36);
    // at (5, 7) it is 12 / 7 = 1 and the margin is only 4.
    const int back = (x + y) / 7 % 4 == 0 ? 90 : 4;
    return IntRect{x - back, y - back, x + 30, y + 16};
}

LabelDrawing labels(bool withExtent)
{
    LabelDrawing drawing{[](double seconds, int decimals) { return QString::number(seconds, 'f', decimals); },
                         [](QPainter &painter, int x, int y, int angle, const QString &text) {
                             // Painting and extent both go through labelBox, so the extent names
                             // exactly the rows that get painted.
                             const IntRect box = labelBox(x, y, angle, text);
                             // The colour comes from the label's own point, so a label painted in
                             // the wrong place or order shows in the pixel comparison.
                             painter.fillRect(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top),
                                              QColor(qRgb(x & 0xFF, y & 0xFF, 77)));
                         }};
    if (withExtent)
        drawing.extent = labelBox;
    return drawing;
}

StripImage capture(const QString &film, const LayoutSettings &settings, bool withExtent)
{
    // Both runs of a layout open a player of their own, so the second does not start where the
    // first left the film.
    MediaPlayer player;
    const FilmFacts facts = player.open(film);
    const int lengthMs = facts.lengthMs;
    const int lengthFrames = facts.frames;
    const QRect picture(QPoint(0, 0), facts.size());
    // A band of 24 rows across the middle. The long reach of labelBox is more than three times
    // that height.
    const IntRect excerpt{0, picture.height() / 2 - 12, picture.width(), picture.height() / 2 + 12};
    const CaptureScene scene = captureScene(0, lengthFrames, lengthFrames);
    const StripPlan plan =
        computeStripPlan(StripPlanInput{settings, scene.first, scene.last, excerpt, IntPoint{}, lengthMs, lengthFrames});
    // Stepper and pictures share the one player, which is declared first and so outlives them.
    PlayerStepper stepper(player);
    CurrentFramePicture pictures(player);
    StripCapture run(stepper, pictures, labels(withExtent));
    return *run.run(plan, settings, scene);
}

}  // namespace

TEST(StripSettling, FinishingRowsDuringTheRunGivesTheSameImage)
{
    struct Layout {
        const char *name;
        int orientation, sequence, stampSide, pixelFormat, timeLapse, gap;
    };
    // The numbers follow the fields of Layout: "up, 8 bits" is orientation 0, sequence 1,
    // stampSide 1, pixelFormat 0, timeLapse 2, gap 3. All four pairs of orientation and sequence
    // occur.
    const Layout layouts[] = {
        {"down, 8 bits", 0, 0, 0, 0, 1, 3},  {"up, 8 bits", 0, 1, 1, 0, 2, 3},
        {"down, 24 bits, no gap", 0, 0, 1, 1, 1, 0}, {"across", 1, 0, 0, 0, 3, 3},
        {"across backwards, 24 bits", 1, 1, 1, 1, 1, 3},
    };
    const QString film = fixturePath(QStringLiteral("mpeg4_bframes.avi"));
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        LayoutSettings settings = defaultLayoutSettings();
        settings.orientation = layout.orientation;
        settings.sequence = layout.sequence;
        settings.stampSide = layout.stampSide;
        settings.pixelFormat = layout.pixelFormat;
        settings.timeLapse = layout.timeLapse;
        settings.stripGap = layout.gap;
        settings.labelWidth = 30;
        settings.labelHeight = 12;
        const StripImage atTheEnd = capture(film, settings, false);
        const StripImage settled = capture(film, settings, true);
        // Depth, size and colour table come first: equal sizes keep the pixel loop inside both
        // images.
        ASSERT_EQ(settled.bitsPerPixel(), atTheEnd.bitsPerPixel());
        ASSERT_EQ(settled.pixels().size(), atTheEnd.pixels().size());
        ASSERT_EQ(settled.pixels().colorTable(), atTheEnd.pixels().colorTable());
        for (int y = 0; y < settled.height(); ++y)
            for (int x = 0; x < settled.width(); ++x)
                ASSERT_EQ(settled.pixel(x, y), atTheEnd.pixel(x, y)) << "at " << x << "," << y;
    }
}
