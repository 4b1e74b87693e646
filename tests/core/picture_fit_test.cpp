// Where films of every shape show in the 640 x 480 video area, and how the
// points of the shown picture map to the film's own pixels.

#include "core/PictureFit.h"

#include <gtest/gtest.h>

using namespace strobilo;

namespace {

const QSize VideoArea(640, 480);

// The shown rectangle is in coordinates of the video area. A film that is merely centred, or fills
// the area exactly, does not count as scaled.
struct FitCase {
    const char *name;
    QSize film;
    QRect shown;
    bool scaled;
};

class PictureFitShapes : public ::testing::TestWithParam<FitCase> {};

TEST_P(PictureFitShapes, ShowsTheWholePictureCentredInsideTheArea)
{
    const FitCase &c = GetParam();
    const PictureFit fit(c.film, VideoArea);
    EXPECT_EQ(fit.shownRect(), c.shown);
    EXPECT_EQ(fit.isScaled(), c.scaled);
    EXPECT_TRUE(QRect(QPoint(), VideoArea).contains(fit.shownRect()));
    // The corners meet exactly, in both directions.
    const QPoint farShown(fit.shownRect().width(), fit.shownRect().height());
    // Both far corners lie one past the last pixel. Shown points count from the shown picture's
    // own corner, not the area's: (0, 0) maps to (0, 0) even where the picture starts at (160,
    // 120).
    const QPoint farFilm(c.film.width(), c.film.height());
    EXPECT_EQ(fit.toFilm(QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(fit.toFilm(farShown), farFilm);
    EXPECT_EQ(fit.toShown(farFilm), farShown);
}

// Larger films shrink by the tighter side: 1920 x 1080 by 3 to 640 x 360, leaving (480 - 360) / 2
// = 60 above; 1080 x 1920 by 4 to 270 x 480, leaving 185 at the left. Odd margins round down, so
// 159.5 becomes 159.
INSTANTIATE_TEST_SUITE_P(
    FilmSizes, PictureFitShapes,
    ::testing::Values(FitCase{"smaller", QSize(320, 240), QRect(160, 120, 320, 240), false},
                      FitCase{"oddSmaller", QSize(321, 241), QRect(159, 119, 321, 241), false},
                      FitCase{"equal", QSize(640, 480), QRect(0, 0, 640, 480), false},
                      FitCase{"wider", QSize(1920, 1080), QRect(0, 60, 640, 360), true},
                      FitCase{"widerThanTheAreaOnly", QSize(800, 240), QRect(0, 144, 640, 192), true},
                      FitCase{"taller", QSize(768, 576), QRect(0, 0, 640, 480), true},
                      FitCase{"rotatedPhone", QSize(1080, 1920), QRect(185, 0, 270, 480), true}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

TEST(PictureFit, ScaledPointsNeverLeaveTheFilm)
{
    const PictureFit fit(QSize(1920, 1080), VideoArea);
    EXPECT_EQ(fit.toFilm(QPoint(-30, -5)), QPoint(0, 0));
    // Three film pixels per shown one would give (2100, 1200), which is held to the film's size.
    EXPECT_EQ(fit.toFilm(QPoint(700, 400)), QPoint(1920, 1080));
    EXPECT_EQ(fit.toFilm(QPoint(100, 50)), QPoint(300, 150));
    EXPECT_EQ(fit.toShown(IntRect{300, 150, 600, 300}), (IntRect{100, 50, 200, 100}));
}

// Without scaling, points pass through unchanged and are not held to the film, so a caller may get
// back negative or too large values.
TEST(PictureFit, APictureThatFitsKeepsItsOwnCoordinatesEvenOutsideIt)
{
    const PictureFit fit(QSize(320, 240), VideoArea);
    EXPECT_EQ(fit.toFilm(QPoint(-7, 300)), QPoint(-7, 300));
    EXPECT_EQ(fit.toShown(QPoint(12, 34)), QPoint(12, 34));
}

// Measuring points lie anywhere within pixels: a zoomed picture shows parts
// of film pixels, a scaled-down one several film pixels in one.
TEST(PictureFit, PointsWithinPixelsMapUnroundedAndStayOnTheFilm)
{
    const PictureFit zoomed = PictureFit(QSize(320, 240), VideoArea).zoomed(2.5, QPoint(160, 120));
    ASSERT_EQ(zoomed.shownRect().size(), QSize(800, 600));
    EXPECT_EQ(zoomed.filmPoint(QPointF(101.25, 50.5)), QPointF(40.5, 20.2));
    EXPECT_EQ(zoomed.shownPoint(QPointF(40.5, 20.2)), QPointF(101.25, 50.5));
    // filmPoint holds points to the film in a zoomed picture too: 900 / 2.5 = 360 is cut to the
    // height of 240.
    EXPECT_EQ(zoomed.filmPoint(QPointF(-3, 900)), QPointF(0, 240));
    const PictureFit smaller(QSize(1920, 1080), VideoArea);
    EXPECT_EQ(smaller.filmPoint(QPointF(0.5, 0.5)), QPointF(1.5, 1.5));
    EXPECT_EQ(smaller.shownPoint(QPointF(1920, 1080)), QPointF(640, 360));
}

// The band's 24 rows are counted on screen and converted to film rows. At a third of the size they
// become 72, laid around the middle row 540 as 504 to 576; at a quarter they become 96, around
// 960.
TEST(PictureFit, TheFirstBandLooks24ScreenPixelsHighAcrossTheMiddle)
{
    EXPECT_EQ(PictureFit(QSize(320, 240), VideoArea).initialBand(), (IntRect{0, 108, 320, 132}));
    EXPECT_EQ(PictureFit(QSize(1920, 1080), VideoArea).initialBand(), (IntRect{0, 504, 1920, 576}));
    EXPECT_EQ(PictureFit(QSize(1080, 1920), VideoArea).initialBand(), (IntRect{0, 912, 1080, 1008}));
}

}  // namespace
