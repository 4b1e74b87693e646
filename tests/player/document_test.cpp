// The document model over the real player: what a user works on and which
// state each command leaves, without any window.

#include "FilmFixtures.h"
#include "FrameReading.h"
#include "GuiApplication.h"

#include "core/document/Document.h"
#include "core/film/FilmError.h"
#include "core/strip/LabelText.h"
#include "player/MediaPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

// Drives a Document over a real MediaPlayer and checks the state, scene, excerpt and recording
// rate that each command leaves. Every test of the fixture starts with the same 100-frame film
// open, stopped and at its beginning. Strips take two steps: planStrip fixes a job from the
// current settings, and makeStrip carries it out, reporting through signals and an optional
// callback that may cancel the run. Settings therefore have to be in place before the plan is
// made.
class DocumentTest : public ::testing::Test {
protected:
    // The members are already constructed when this runs; the application is made sure of before
    // the film is opened. Opening starts playback, so stop() is needed to bring the film to rest
    // at frame 0.
    void SetUp() override
    {
        guiApplication();
        document.openFilm(fixturePath(QStringLiteral("mpeg4_bframes.avi")));
        document.stop();
    }

    // Must stand before document, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the player outlives the document.
    MediaPlayer player;
    Document document{player};
};

TEST_F(DocumentTest, OpeningGivesTheFilmsFactsTheWholeSceneTheFirstBandAndPlays)
{
    // The fixture's document already has a film, so the state without one needs a second pair.
    MediaPlayer otherPlayer;
    Document fresh(otherPlayer);
    EXPECT_EQ(fresh.state(), RunState::NoFilm);
    QSignalSpy filmChanges(&fresh, &Document::filmChanged);
    fresh.openFilm(fixturePath(QStringLiteral("mpeg4_bframes.avi")));
    EXPECT_EQ(filmChanges.count(), 1);
    EXPECT_EQ(fresh.state(), RunState::Playing);
    const FilmFacts film = fresh.film();
    EXPECT_EQ(film.frames, 100);
    // The scene's end is a position, not a picture: 100 for a film whose last frame is 99.
    EXPECT_EQ(fresh.scene(), (SceneWindow{0, film.frames}));
    EXPECT_EQ(fresh.excerpt(), initialExcerptBand(film.width, film.height));
    EXPECT_EQ(fresh.recordingRate(), film.framesPerSecond);
}

TEST_F(DocumentTest, AFailedOpenKeepsTheOpenFilmItsPositionSceneAndExcerpt)
{
    // Position, scene and excerpt are all moved away from what opening a film sets, so that a
    // reset by the failed open would show.
    document.seek(33);
    document.markSceneStart();
    document.setExcerpt(IntRect{5, 6, 70, 80});
    const FilmFacts film = document.film();
    QTemporaryDir dir;
    const QString noFilm = dir.filePath(QStringLiteral("zufall.avi"));
    QFile file(noFilm);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x5a'));
    // Closing writes out what QFile still buffers, so the player meets all 4096 bytes.
    file.close();
    // Caught by hand because the error's problem and detail are examined too. If nothing is
    // thrown, FAIL ends the test.
    try {
        document.openFilm(noFilm);
        FAIL() << "random bytes opened";
    } catch (const FilmError &error) {
        EXPECT_EQ(error.problem(), FilmProblem::UnknownFormat);
        EXPECT_FALSE(error.detail().isEmpty());
    }
    EXPECT_EQ(document.state(), RunState::Stopped);
    EXPECT_EQ(document.filmFileName(), fixturePath(QStringLiteral("mpeg4_bframes.avi")));
    EXPECT_EQ(document.film().frames, film.frames);
    EXPECT_EQ(document.position(), 33);
    EXPECT_EQ(document.scene(), (SceneWindow{33, film.frames}));
    EXPECT_EQ(document.excerpt(), (IntRect{5, 6, 70, 80}));
    EXPECT_TRUE(document.excerptChosen());
    // The contrast to the failed open: a film that does open discards the chosen excerpt and
    // starts playing.
    document.openFilm(fixturePath(QStringLiteral("mjpeg.avi")));
    EXPECT_FALSE(document.excerptChosen());
    EXPECT_EQ(document.state(), RunState::Playing);
}

TEST_F(DocumentTest, StopStopsThenRewindsAndTheSceneMarksKeepTheirOrder)
{
    document.seek(40);
    EXPECT_EQ(document.state(), RunState::Stopped);
    document.markSceneEnd();
    // Frame 60 lies past the scene end just set to 40, so marking it as the start must leave the
    // start at 0.
    document.seek(60);
    document.markSceneStart();  // after the end: ignored
    EXPECT_EQ(document.scene(), (SceneWindow{0, 40}));
    document.seek(10);
    document.markSceneStart();
    EXPECT_EQ(document.scene(), (SceneWindow{10, 40}));
    // The film is at rest at frame 10 already, and in that state stop() rewinds it.
    document.stop();
    EXPECT_EQ(document.position(), 0);
}

TEST_F(DocumentTest, FreezingAndTheRunStates)
{
    document.freeze();
    EXPECT_EQ(document.state(), RunState::Frozen);
    document.unfreeze();
    EXPECT_EQ(document.state(), RunState::Stopped);

    std::vector<RunState> seen;
    // Notes the state at every change. makeStrip returns only when the run is over, so the list is
    // complete by the time it is examined.
    QObject::connect(&document, &Document::stateChanged, [&] { seen.push_back(document.state()); });
    document.setExcerpt(IntRect{0, 0, 40, 20});
    const StripJob job = document.planStrip();
    const std::optional<StripImage> image = document.makeStrip(job);
    ASSERT_TRUE(image.has_value());
    // front() and back() need entries to exist. Only the first and last state are fixed; others
    // may come between them.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), RunState::StripRun);
    EXPECT_EQ(seen.back(), RunState::Stopped);
}

TEST_F(DocumentTest, ProgressReachesAllFramesExactlyAtTheLastStrip)
{
    document.setExcerpt(IntRect{0, 0, 40, 20});
    LayoutSettings settings = document.layoutSettings();
    settings.timeLapse = 7;
    document.setLayoutSettings(settings);
    std::vector<std::pair<int, int>> progress;
    QObject::connect(&document, &Document::runProgressed,
                     [&] { progress.emplace_back(document.runDone(), document.runTotal()); });
    const StripJob job = document.planStrip();
    ASSERT_TRUE(document.makeStrip(job).has_value());
    const int total = job.plan.slotCount();
    EXPECT_EQ(total, 15);  // frames 0, 7, ..., 98
    // One report more than there are strips, because the run announces 0 of 15 before its first
    // strip. The pairs then go from (0, 15) to (15, 15) without a gap or a repeat.
    ASSERT_EQ(int(progress.size()), total + 1);
    for (int i = 0; i <= total; ++i)
        EXPECT_EQ(progress[i], std::make_pair(i, total));
}

TEST_F(DocumentTest, CancellingAtTheFirstAMiddleAndTheLastStripGivesNoImage)
{
    document.setExcerpt(IntRect{0, 0, 40, 20});
    const StripJob job = document.planStrip();
    const int total = job.plan.slotCount();
    // The callback comes once per strip, counted from 1. Even a cancel in the last call, when all
    // strips are done, must give no image.
    for (const int cancelAt : {1, total / 2, total}) {
        int done = 0;
        const std::optional<StripImage> image = document.makeStrip(job, [&] {
            if (++done == cancelAt)
                document.cancelRun();
        });
        EXPECT_FALSE(image.has_value()) << "cancelled at " << cancelAt;
        EXPECT_EQ(document.state(), RunState::Stopped);
    }
    // A cancel does not outlive its run.
    EXPECT_TRUE(document.makeStrip(job).has_value());
}

TEST_F(DocumentTest, ACancelledSeriesKeepsTheFilesWrittenSoFar)
{
    QTemporaryDir dir;
    LayoutSettings settings = document.layoutSettings();
    settings.timeLapse = 10;
    document.setLayoutSettings(settings);
    int files = 0;
    // The callback follows the writing of a file, so a cancel in its third call leaves three
    // files. At every tenth frame the whole series would have at least ten, so the run really is
    // cut short.
    const SeriesOutcome outcome = document.exportSeries(dir.path(), ImageFileFormat::Png, [&] {
        if (++files == 3)
            document.cancelRun();
    });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.filesWritten, 3);
    // Counts the files in the folder itself, so the reported number is not merely taken at its
    // word.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 3);
    EXPECT_EQ(document.state(), RunState::Stopped);
}

TEST_F(DocumentTest, TheRecordingRateTheUserSetsHoldsUntilAnotherFilmIsLoaded)
{
    QSignalSpy rateChanges(&document, &Document::recordingRateChanged);
    document.setRecordingRate(250);
    EXPECT_EQ(rateChanges.count(), 1);
    EXPECT_EQ(document.recordingRate(), 250);
    document.setExcerpt(IntRect{0, 0, 40, 20});
    // The time step follows the rate set by hand, not the film's: 1/250 is 0.004 seconds from
    // strip to strip.
    EXPECT_DOUBLE_EQ(document.planStrip().plan.timeStep, 1.0 / 250);
    // Even opening the same film again counts as loading another one and brings its own rate back.
    document.openFilm(fixturePath(QStringLiteral("mpeg4_bframes.avi")));
    EXPECT_EQ(document.recordingRate(), document.film().framesPerSecond);
}

TEST(DocumentSlowMotion, TheFilmsOwnRecordingRateTimesTheLabels)
{
    guiApplication();
    MediaPlayer player;
    Document document(player);
    document.openFilm(fixturePath(QStringLiteral("slowmotion.mp4")));
    document.stop();
    EXPECT_EQ(document.film().captureFramesPerSecond, 240);
    EXPECT_EQ(document.recordingRate(), 240);
    LayoutSettings settings = document.layoutSettings();
    settings.timeLapse = 3;
    document.setLayoutSettings(settings);
    // Every third frame at 240 pictures per second gives 0.0125 seconds between strips, whatever
    // rate the film plays at.
    EXPECT_DOUBLE_EQ(document.planStrip().plan.timeStep, 3.0 / 240);
}

}  // namespace
