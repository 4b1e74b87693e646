// One pixel limit for every output: a single frame, a series' frames and a
// strip image of the same size are all refused, before any picture is asked
// for.

#include "CountingPlayer.h"

#include "core/image/ImageErrors.h"
#include "core/image/ImageLimits.h"
#include "core/strip/SeriesExport.h"
#include "core/strip/StripCapture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace strobilo;
using strobilo::testing::CountingPlayer;

namespace {

ImageTooLarge::Reason refusal(const std::function<void()> &make)
{
    try {
        make();
    } catch (const ImageTooLarge &error) {
        return error.reason();
    }
    ADD_FAILURE() << "nothing refused";
    return ImageTooLarge::Reason::NoArea;
}

TEST(ImageLimits, AFrameOfTwelveThousandSquaredIsRefusedByEveryOutput)
{
    const IntRect frame{0, 0, 12000, 12000};
    ASSERT_GT(std::int64_t(frame.right) * frame.bottom, MaxImagePixels);
    QTemporaryDir dir;
    CountingPlayer player;

    EXPECT_EQ(refusal([&] { captureWholeFrame(player, frame, 1); }), ImageTooLarge::Reason::OverLimit);

    SeriesRequest series;
    series.scene = CaptureScene{0, 3};
    series.pictureRect = frame;
    series.base = QStringLiteral("film");
    series.folder = dir.path();
    EXPECT_EQ(refusal([&] { SeriesExport(player, player).run(series); }), ImageTooLarge::Reason::OverLimit);

    LayoutSettings settings = defaultLayoutSettings();
    const StripPlanInput strip{settings, 0, 0, frame, IntPoint{}, 1000, 25};
    EXPECT_EQ(refusal([&] { ensureStripCanBeCreated(strip); }), ImageTooLarge::Reason::OverLimit);

    EXPECT_EQ(player.requests, 0);
}

TEST(ImageLimits, AFrameWithinTheLimitIsCapturedWhole)
{
    CountingPlayer player;
    const StripImage image = captureWholeFrame(player, IntRect{0, 0, 12, 9}, 0);
    EXPECT_EQ(QSize(image.width(), image.height()), QSize(12, 9));
    EXPECT_EQ(image.bitsPerPixel(), 8);
    // The fake shows 8 x 8 pixels: the rest is black.
    EXPECT_EQ(image.pixel(11, 8), qRgb(0, 0, 0));
    EXPECT_NE(image.pixel(3, 3), qRgb(0, 0, 0));
}

}  // namespace
