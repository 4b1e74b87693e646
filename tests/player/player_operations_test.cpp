// The player's operations as the main window relies on them: errors without
// a film, clamping, time formats, the end position, real-time playback from
// the event loop, and the display following the shown frame.

#include "FilmFixtures.h"
#include "FrameReading.h"

#include "player/VideoDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "player_tests";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class PlayerOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        film = filmFixture("mpeg4_bframes.avi");
        player.FileName = fixturePath(film.fileName);
        player.Open();
        length = player.Length();
    }

    int expectedAt(int frame) const { return film.frameCodes[std::min(frame, length - 1)]; }

    // Runs the event loop until playback has stopped by itself, noting every
    // position seen on the way (as the window's 100 ms timer would).
    std::vector<int> playToTheEnd()
    {
        std::vector<int> seen;
        QElapsedTimer guard;
        guard.start();
        while (player.Mode() == ModePlaying && guard.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            seen.push_back(player.Position());
        }
        return seen;
    }

    FilmFixture film;
    TMediaPlayer player;
    int length = 0;
};

TEST(PlayerWithoutFilm, OperationsThatNeedAFilmRaiseTheNoDeviceErrorAndQueriesAnswerZero)
{
    TMediaPlayer player;
    const std::vector<std::function<void()>> operations = {
        [&] { player.Play(); }, [&] { player.Stop(); },   [&] { player.Step(); },
        [&] { player.Seek(3); }, [&] { player.Rewind(); }, [&] { player.Length(); },
    };
    for (const auto &operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no error without a film";
        } catch (const EMCIDeviceError &error) {
            EXPECT_STREQ(error.what(), NoDeviceOpenText);
        }
    }
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Mode(), ModeNotReady);
    EXPECT_TRUE(player.DisplayRect().isEmpty());
    EXPECT_TRUE(player.currentFrame().isNull());
    EXPECT_NO_THROW(player.Close());
}

TEST_F(PlayerOperations, SeekClampsToTheFilmAndTheEndPositionShowsTheLastFrame)
{
    player.Seek(length + 50);
    EXPECT_EQ(player.Position(), length);
    EXPECT_EQ(shownCode(player), expectedAt(length - 1));
    player.Seek(-5);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(shownCode(player), expectedAt(0));
}

TEST_F(PlayerOperations, MillisecondTimeFormatConvertsOnTheGridBothWays)
{
    player.setTimeFormat(TimeFormat::Milliseconds);
    player.Seek(1000);  // 25 frames per second
    EXPECT_EQ(player.Position(), 1000);
    EXPECT_EQ(player.Length(), 4000);
    player.setTimeFormat(TimeFormat::Frames);
    EXPECT_EQ(player.Position(), 25);
    EXPECT_EQ(shownCode(player), expectedAt(25));
}

TEST_F(PlayerOperations, RewindAndFailedOpenLeaveTheRightState)
{
    player.Seek(40);
    player.Rewind();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(shownCode(player), expectedAt(0));

    player.FileName = fixturePath("sound.wav");
    EXPECT_THROW(player.Open(), EMCIDeviceError);
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(player.Mode(), ModeNotReady);
    EXPECT_THROW(player.Play(), EMCIDeviceError);

    player.FileName = fixturePath(film.fileName);
    player.Open();
    EXPECT_EQ(player.Mode(), ModeStopped);
}

TEST_F(PlayerOperations, PlaybackReturnsAtOnceAdvancesAndStopsAtTheEndPosition)
{
    player.Seek(length - 30);
    player.Play();
    EXPECT_EQ(player.Mode(), ModePlaying);
    const std::vector<int> seen = playToTheEnd();
    EXPECT_EQ(player.Mode(), ModeStopped);
    EXPECT_EQ(player.Position(), length);
    EXPECT_EQ(shownCode(player), expectedAt(length - 1));
    ASSERT_GT(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Start at the end position plays from the first frame again.
    player.Play();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Mode(), ModePlaying);
    player.Stop();
    EXPECT_EQ(player.Mode(), ModeStopped);
    EXPECT_LT(player.Position(), length);
}

TEST_F(PlayerOperations, TheDisplayShowsEachNewFrameAndClearsOnClose)
{
    VideoDisplay display;
    display.resize(400, 300);
    player.setDisplay(&display);
    QSignalSpy changes(&player, &TMediaPlayer::frameChanged);
    player.Seek(17);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(fixtures::readFrameCode(display.frame()), expectedAt(17));

    const QImage painted = display.grab().toImage();
    const QImage shown = display.frame();
    EXPECT_EQ(painted.pixel(0, 0), shown.pixel(0, 0));
    EXPECT_EQ(painted.pixel(shown.width() - 1, shown.height() - 1),
              shown.pixel(shown.width() - 1, shown.height() - 1));

    player.Close();
    EXPECT_TRUE(display.frame().isNull());
}

}  // namespace
