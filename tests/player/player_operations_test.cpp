// The player's operations as the window relies on them: errors without a
// film, clamping, the end position, real-time playback from the event loop.

#include "FilmFixtures.h"
#include "FrameReading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

// The function-local statics are built on the first call and then shared by every later test.
// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both must
// be static too, not locals.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "player_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class PlayerOperations : public ::testing::Test {
protected:
    // Each test gets a freshly opened film. The length comes from what open reports, so the tests'
    // end positions follow the player's own frame count.
    void SetUp() override
    {
        application();
        film = filmFixture("mpeg4_bframes.avi");
        length = player.open(fixturePath(film.fileName)).frames;
    }

    // Positions run from 0 to length, but frames only to length - 1, so the end position maps to
    // the last frame's code. With 50 frames, expectedAt(50) and expectedAt(49) are equal. Negative
    // positions are not clamped here.
    int expectedAt(int frame) const { return film.frameCodes[std::min(frame, length - 1)]; }

    // Runs the event loop until playback has stopped by itself, noting every
    // position seen on the way (as the window's 100 ms timer would).
    std::vector<int> playToTheEnd()
    {
        std::vector<int> seen;
        QElapsedTimer guard;
        guard.start();
        // The 60 second limit keeps a player that never stops from hanging the run; the caller's
        // isPlaying check then fails instead.
        while (player.isPlaying() && guard.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            // Noted after the events are handled, so the list can hold the position at which
            // playback stopped, and the same position several times.
            seen.push_back(player.position());
        }
        return seen;
    }

    FilmFixture film;
    MediaPlayer player;
    int length = 0;
};

TEST(PlayerWithoutFilm, OperationsThatNeedAFilmRaiseTheNoDeviceErrorAndQueriesAnswerZero)
{
    MediaPlayer player;
    const std::vector<std::function<void()>> operations = {
        [&] { player.play(); }, [&] { player.stop(); },   [&] { player.step(1); },
        [&] { player.seek(3); }, [&] { player.rewind(); },
    };
    // Each call has its own try block and ADD_FAILURE does not end the test, so one operation that
    // fails to throw does not hide the others.
    for (const auto &operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no error without a film";
        } catch (const FilmError &error) {
            EXPECT_EQ(error.problem(), FilmProblem::NoFilmOpen);
        }
    }
    EXPECT_EQ(player.position(), 0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.facts(), FilmFacts{});
    EXPECT_TRUE(player.currentFrame().isNull());
    EXPECT_NO_THROW(player.close());
}

TEST_F(PlayerOperations, SeekClampsToTheFilmAndTheEndPositionShowsTheLastFrame)
{
    player.seek(length + 50);
    EXPECT_EQ(player.position(), length);
    EXPECT_EQ(shownCode(player), expectedAt(length - 1));
    player.seek(-5);
    EXPECT_EQ(player.position(), 0);
    EXPECT_EQ(shownCode(player), expectedAt(0));
}

TEST_F(PlayerOperations, RewindAndFailedOpenLeaveTheRightState)
{
    player.seek(40);
    player.rewind();
    EXPECT_EQ(player.position(), 0);
    EXPECT_EQ(shownCode(player), expectedAt(0));

    // A film that fails leaves the open one where it was.
    player.seek(23);
    EXPECT_THROW(player.open(fixturePath("sound.wav")), FilmError);
    EXPECT_TRUE(player.isOpen());
    EXPECT_EQ(player.position(), 23);
    EXPECT_EQ(shownCode(player), expectedAt(23));
    player.close();
    EXPECT_THROW(player.play(), FilmError);

    player.open(fixturePath(film.fileName));
    EXPECT_TRUE(player.isOpen());
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(PlayerOperations, PlaybackReturnsAtOnceAdvancesAndStopsAtTheEndPosition)
{
    // Playback runs in real time, so starting 30 frames before the end keeps the test short.
    player.seek(length - 30);
    QSignalSpy playedOut(&player, &MediaPlayer::playedOut);
    player.play();
    EXPECT_TRUE(player.isPlaying());
    const std::vector<int> seen = playToTheEnd();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(playedOut.count(), 1);
    EXPECT_EQ(player.position(), length);
    EXPECT_EQ(shownCode(player), expectedAt(length - 1));
    // A list of fewer than two positions counts as sorted, so the order check below needs this one
    // first. Repeated positions pass it.
    ASSERT_GT(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Start at the end position plays from the first frame again.
    player.play();
    EXPECT_EQ(player.position(), 0);
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_LT(player.position(), length);
    // Still the one signal from the first run: stopping by hand does not count as playing out.
    EXPECT_EQ(playedOut.count(), 1);
}

TEST_F(PlayerOperations, SeekingOrSteppingToTheEndIsNoPlayingOut)
{
    QSignalSpy playedOut(&player, &MediaPlayer::playedOut);
    player.seek(length);
    player.step(length);
    EXPECT_EQ(player.position(), length);
    EXPECT_EQ(playedOut.count(), 0);
}

TEST_F(PlayerOperations, EveryNewFrameIsSignalledAndCloseClearsThePicture)
{
    // The spy is attached after SetUp has opened the film, so only the seek and the close are
    // counted.
    QSignalSpy changes(&player, &MediaPlayer::frameChanged);
    player.seek(17);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(shownCode(player), expectedAt(17));
    player.close();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(player.currentFrame().isNull());
}

}  // namespace
