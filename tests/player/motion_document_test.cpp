// Measuring in the document: the falling-ball sample film with its rule as
// the scale gives the g it was made with, whether measured alone or on the
// way to the stroboscopic picture; marks win; another film forgets it all.

#include "GuiApplication.h"

#include "core/document/Document.h"
#include "core/measure/MotionMeasurement.h"
#include "player/MediaPlayer.h"
#include "samples/Motion.h"

#include <gtest/gtest.h>

#include <functional>

using namespace strobilo;

namespace {

QString samplePath(const char *name)
{
    return QStringLiteral(STROBILO_SAMPLE_DIR "/") + QLatin1String(name);
}

// The ball falls freely from frame 5 to 19 (25 frames/s); its rule stands
// 2 m high at x = 289.6 px from y = 440 px up.
struct FallingBall : ::testing::Test {
    FallingBall()
    {
        strobilo::testing::guiApplication();
        document.openFilm(samplePath("freier_fall.avi"));
        document.stop();
        document.seek(6);
        document.markSceneStart();
        document.seek(19);
        document.markSceneEnd();
        document.setExcerpt(IntRect{300, 40, 340, 440});
        measurement.setScale(Scale{{289.6, 440}, {289.6, 60}, 2.0});
    }
    MediaPlayer player;
    Document document{player};
    MotionMeasurement measurement{document};
};

TEST_F(FallingBall, GivesTheGravityTheFilmWasMadeWithAlongsideThePicture)
{
    ASSERT_TRUE(measurement.measureScene());
    const std::vector<TrackedFrame> alone = measurement.trackedFrames();
    ASSERT_EQ(alone.size(), 14u);
    const MotionFits fits = measurement.fits();
    ASSERT_TRUE(fits.yParabola);
    EXPECT_NEAR(2 * fits.yParabola->coefficients[2], -samples::standardGravity, 0.005 * samples::standardGravity);
    EXPECT_NEAR(alone[1].seconds, 0.04, 1e-9);
    // Heights from the excerpt's lower edge, which lies on the floor.
    const std::vector<MotionRow> rows = measurement.rows();
    const samples::BouncingBall ball;
    for (const MotionRow &row : rows)
        EXPECT_NEAR(row.metres.value().y(), ball.heightAt(row.frame / 25.0), 0.01) << "frame " << row.frame;

    ASSERT_TRUE(measurement.makeOverlay());
    EXPECT_EQ(measurement.trackedFrames(), alone) << "the picture's run finds the same positions";
}

// A measurement holds for the scene, excerpt, time lapse and recording rate
// it was made with; the scale only converts what was found.
TEST_F(FallingBall, KnowsWhetherItMeasuredTheSceneAsItIsNow)
{
    EXPECT_FALSE(measurement.measuresCurrentScene());
    ASSERT_TRUE(measurement.measureScene());
    EXPECT_TRUE(measurement.measuresCurrentScene());
    measurement.setScale(Scale{{0, 0}, {0, 100}, 1.0});
    EXPECT_TRUE(measurement.measuresCurrentScene());

    const LayoutSettings layout = document.layoutSettings();
    const struct {
        const char *change;
        std::function<void()> make, undo;
    } changes[] = {
        {"scene", [&] { document.seek(7); document.markSceneStart(); }, [&] { document.seek(6); document.markSceneStart(); }},
        {"excerpt", [&] { document.setExcerpt(IntRect{300, 40, 340, 441}); },
         [&] { document.setExcerpt(IntRect{300, 40, 340, 440}); }},
        {"time lapse", [&] { LayoutSettings lapse = layout; lapse.timeLapse = 2; document.setLayoutSettings(lapse); },
         [&] { document.setLayoutSettings(layout); }},
        {"recording rate", [&] { document.setRecordingRate(50); }, [&] { document.setRecordingRate(0); }},
    };
    for (const auto &c : changes) {
        c.make();
        EXPECT_FALSE(measurement.measuresCurrentScene()) << c.change;
        c.undo();
        EXPECT_TRUE(measurement.measuresCurrentScene()) << c.change;
    }
}

TEST_F(FallingBall, MarksWinAndAnotherFilmForgetsScaleOriginAndMarks)
{
    ASSERT_TRUE(measurement.measureScene());
    measurement.setMark(10, QPointF(100, 200));
    measurement.setOrigin(QPointF(0, 440));
    const std::vector<MotionRow> rows = measurement.rows();
    ASSERT_EQ(rows[4].frame, 10);
    EXPECT_TRUE(rows[4].marked);
    EXPECT_EQ(rows[4].picture.value(), QPointF(100, 200));
    EXPECT_NEAR(rows[4].metres.value().x(), 100 / 190.0, 1e-9);
    EXPECT_FALSE(rows[3].marked);

    document.openFilm(samplePath("pendel.mpg"));
    EXPECT_FALSE(measurement.scale());
    EXPECT_FALSE(measurement.origin());
    EXPECT_TRUE(measurement.marks().empty());
    EXPECT_TRUE(measurement.trackedFrames().empty());
    EXPECT_FALSE(measurement.measuresCurrentScene());
}

}  // namespace
