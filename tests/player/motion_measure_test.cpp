// Measuring real films: small films of a thrown ball and a pendulum with
// camera noise, motion blur and H.264, their true positions known, tracked
// as the overlay finds the ball; and strobilo-batch track's table, where a
// frame without the ball stays empty.

#include "BatchRun.h"

#include "core/overlay/OverlayCapture.h"
#include "core/strip/PlayerCapture.h"
#include "core/measure/PositionTracker.h"
#include "motionfilms/MotionFilm.h"
#include "player/MediaPlayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace strobilo;
using namespace strobilo::testing;
using fixtures::MotionFilmRecipe;

namespace {

// Plain values, copied out so that they outlive the player and the tracker that produced them.
struct Tracked {
    FilmFacts facts;
    std::vector<TrackedFrame> frames;
};

// Runs the overlay's object search from the film's first frame to its last. The tracker takes no
// part in the search: it listens to findObjects and notes what is found in each frame.
Tracked trackWholeFilm(const QString &path)
{
    MediaPlayer player;
    Tracked tracked;
    tracked.facts = player.open(path);
    OverlaySettings settings;
    // The whole picture as the excerpt, so that no ball is lost at an excerpt's edge.
    settings.sourceRect = IntRect{0, 0, tracked.facts.width, tracked.facts.height};
    PlayerStepper stepper(player);
    CurrentFramePicture pictures(player);
    OverlayCapture capture(stepper, pictures, LabelDrawing{});
    // The clock gets the playing rate and the recording rate, because positions must carry
    // recorded time. In the film recorded at 240 frames/s and played at 30, frame 24 is shown at
    // 0.8 s but was recorded at 0.1 s; with the shown time the fitted g would come out 64 times
    // too small.
    PositionTracker tracker(settings.sourceRect,
                            sceneClock([&player](int frame) { return player.frameTime(frame); }, 0,
                                       tracked.facts.framesPerSecond, tracked.facts.captureFramesPerSecond));
    EXPECT_TRUE(capture.findObjects(settings, captureScene(0, tracked.facts.frames, tracked.facts.frames), {},
                                    tracker.listener()));
    tracked.frames = tracker.frames();
    return tracked;
}

TEST(MotionMeasure, GeneratedFilmsAreMeasuredWithinAFifthOfAPixelAndHalfAPercentOfG)
{
    using Motion = MotionFilmRecipe::Motion;
    const struct {
        const char *name;
        MotionFilmRecipe recipe;
    } films[] = {
        {"throw at 30 frames/s", {.size = {320, 240}, .recordedFps = 30, .playedFps = 30, .seconds = 0.8}},
        {"throw at 60 frames/s", {.size = {320, 240}, .recordedFps = 60, .playedFps = 60, .seconds = 0.8}},
        {"throw at 240 frames/s played at 30",
         {.size = {320, 240}, .recordedFps = 240, .playedFps = 30, .seconds = 0.4, .gravity = 9.0}},
        {"pendulum at 50 frames/s",
         {.motion = Motion::Pendulum, .size = {320, 240}, .recordedFps = 50, .playedFps = 50, .seconds = 1.2}},
    };
    QTemporaryDir folder;
    for (const auto &film : films) {
        SCOPED_TRACE(film.name);
        // Each film overwrites the one before. The path is free again because trackWholeFilm's
        // player is gone when it returns.
        const QString path = folder.filePath(QStringLiteral("film.mp4"));
        const fixtures::MotionFilmTruth truth = fixtures::writeMotionFilm(path, film.recipe);
        const Tracked tracked = trackWholeFilm(path);
        // The loop looks up the true centres by frame number, so the counts must agree before it
        // starts.
        ASSERT_EQ(tracked.frames.size(), truth.centres.size());
        double squares = 0;
        std::vector<MotionRow> rows;
        for (const TrackedFrame &frame : tracked.frames) {
            ASSERT_TRUE(frame.found) << "frame " << frame.frame;
            const QPointF error = *frame.found - truth.centres[std::size_t(frame.frame)];
            // The squared distance, summed for a root mean square. Errors of 0.1, 0.1 and 0.3 px
            // give sqrt(0.11 / 3) = 0.19 and pass the limit of 0.2, so a single frame may be
            // further off than that.
            squares += QPointF::dotProduct(error, error);
            EXPECT_NEAR(frame.seconds, truth.seconds[std::size_t(frame.frame)], 1e-9) << "the recorded time";
        }
        EXPECT_LE(std::sqrt(squares / double(tracked.frames.size())), 0.2);
        // A pendulum's path is no parabola in time, so its film is checked by positions and times
        // alone.
        if (film.recipe.motion == Motion::Throw) {
            // pixelsPerMetre pixels count as one metre. Metres run upwards, so y = y0 + v t - g
            // t^2 / 2, and g is -2 times the square term's coefficient.
            const Calibration calibration(Scale{{0, 0}, {truth.pixelsPerMetre, 0}, 1.0}, {0, 0});
            const MotionFits fits = fitMotion(measureMotion(tracked.frames, {}, calibration));
            ASSERT_TRUE(fits.yParabola);
            EXPECT_NEAR(-2 * fits.yParabola->coefficients[2], film.recipe.gravity, 0.005 * film.recipe.gravity);
            // Nothing accelerates the ball sideways. A tolerance relative to zero would allow
            // nothing, so g sets it here too: 0.045 m/s^2 for the film with g = 9.
            EXPECT_NEAR(2 * fits.xParabola->coefficients[2], 0.0, 0.005 * film.recipe.gravity);
        }
    }
}

// A throw seen through an excerpt of the picture's left half: the ball
// leaves it half way. Rows of frames whose ball is wholly outside are
// empty, those wholly inside have the ball where it is, in picture pixels.
TEST(MotionMeasure, TrackLeavesFramesWithoutTheBallEmptyAndNamesTheFits)
{
    QTemporaryDir folder;
    const QString film = folder.filePath(QStringLiteral("throw.mp4"));
    const fixtures::MotionFilmTruth truth = fixtures::writeMotionFilm(
        film, {.size = {320, 240}, .recordedFps = 30, .playedFps = 30, .seconds = 0.8});
    const QString csv = folder.filePath(QStringLiteral("throw.csv"));
    // A level line of pixelsPerMetre pixels that stands for 1 m.
    const QString scale = QStringLiteral("10,200,%1,200,1").arg(10 + truth.pixelsPerMetre, 0, 'f', 4);
    const BatchRun run = runBatch({"track", film, "-o", csv, "--excerpt", "0,0,160,240", "--scale", scale,
                                   "--decimal-comma"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The minus sign is required: with y upwards a falling ball's acceleration is negative.
    EXPECT_TRUE(run.out.contains(QRegularExpression("a_y: -\\d+\\.\\d+ \\+- \\d+\\.\\d+ m/s\\^2"))) << qPrintable(run.out);

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // The heading and one row a frame; frames without the ball keep their row.
    ASSERT_EQ(lines.size(), int(truth.centres.size()) + 1);
    EXPECT_EQ(lines[0], "frame;t_s;x_px;y_px;x_m;y_m;vx_m_s;vy_m_s;v_m_s;ax_m_s2;ay_m_s2");
    int empty = 0, inside = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(';');
        ASSERT_EQ(cells.size(), 11);
        const QPointF centre = truth.centres[std::size_t(cells[0].toInt())];
        // The excerpt ends at x = 160. Centres from 148 to 172 are checked by neither branch, as
        // the edge may cut the ball there: 175 must be empty, 140 measured, 155 may be either.
        if (centre.x() > 160 + 12) {
            EXPECT_TRUE(cells[2].isEmpty() && cells[5].isEmpty()) << qPrintable(lines[i]);
            ++empty;
        } else if (centre.x() < 160 - 12) {
            ASSERT_FALSE(cells[2].isEmpty()) << qPrintable(lines[i]);
            EXPECT_NEAR(QString(cells[2]).replace(',', '.').toDouble(), centre.x(), 0.5);
            EXPECT_NEAR(QString(cells[3]).replace(',', '.').toDouble(), centre.y(), 0.5);
            // The origin: the excerpt's lower-left corner, y upwards.
            EXPECT_NEAR(QString(cells[5]).replace(',', '.').toDouble(), (240 - centre.y()) / truth.pixelsPerMetre, 0.005);
            ++inside;
        }
    }
    // Without these counts the loop could pass although one of its branches was hardly reached.
    EXPECT_GT(empty, 5);
    EXPECT_GT(inside, 5);
}

}  // namespace

namespace {

// Swapped corners mirror the excerpt; the positions are still the
// picture's, so they come out as without the mirror (a mapping gone wrong
// is off by a pixel or more; pixels visited in another order may pick a
// slightly other object colour, a few thousandths of a pixel).
TEST(MotionMeasure, AMirroredExcerptGivesThePicturesPositions)
{
    QTemporaryDir folder;
    const QString film = folder.filePath(QStringLiteral("throw.mp4"));
    fixtures::writeMotionFilm(film, {.size = {320, 240}, .recordedFps = 30, .playedFps = 30, .seconds = 0.5});
    // The ASSERT macros need a function without a result, so failures in here are recorded and the
    // lambda goes on. Without a scale the table has four columns, parted by commas.
    const auto positions = [&](const char *excerpt) {
        const QString csv = folder.filePath(QStringLiteral("positions.csv"));
        const BatchRun run = runBatch({"track", film, "-o", csv, "--excerpt", excerpt});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        QFile file(csv);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), "frame,t_s,x_px,y_px");
        lines.removeFirst();
        return lines;
    };
    const QStringList upright = positions("10,5,310,235");
    // The same two corners in reverse order, which mirrors both axes.
    const QStringList mirrored = positions("310,235,10,5");
    // Half a second at 30 frames/s is 15 steps, hence 16 frames with the first.
    ASSERT_EQ(upright.size(), 16);
    ASSERT_EQ(mirrored.size(), upright.size());
    for (int i = 0; i < upright.size(); ++i) {
        const QStringList a = upright[i].split(','), b = mirrored[i].split(',');
        ASSERT_EQ(a.size(), 4);
        ASSERT_EQ(b.size(), 4);
        ASSERT_FALSE(a[2].isEmpty());
        EXPECT_NEAR(a[2].toDouble(), b[2].toDouble(), 0.02) << qPrintable(upright[i] + " / " + mirrored[i]);
        EXPECT_NEAR(a[3].toDouble(), b[3].toDouble(), 0.02) << qPrintable(upright[i] + " / " + mirrored[i]);
    }
}

}  // namespace
