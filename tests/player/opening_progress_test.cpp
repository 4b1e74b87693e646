// Opening a film that takes a pass over it tells how far the pass has come
// and can be cancelled, leaving nothing open.

#include "FilmFixtures.h"

#include "core/film/FilmError.h"
#include "player/FilmSource.h"

#include <gtest/gtest.h>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

TEST(OpeningProgress, APassTellsRisingFractionsUpToTheWhole)
{
    for (const char *name : {"mpeg2.mpg", "mpeg1.mpg", "joined.ts"}) {
        SCOPED_TRACE(name);
        std::vector<double> told;
        const FilmSource film(fixturePath(name), [&](double fraction) {
            told.push_back(fraction);
            return true;
        });
        ASSERT_GE(told.size(), 3u);
        EXPECT_EQ(told.front(), 0.0);
        EXPECT_EQ(told.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_EQ(QString::number(film.lengthFrames()), filmFixture(name).info["frames"]);
    }
}

TEST(OpeningProgress, FilmsOpenedFromTheContainersIndexTakeNoPass)
{
    for (const char *name : {"h264.mp4", "vfr.mp4", "mjpeg.avi"}) {
        SCOPED_TRACE(name);
        int told = 0;
        const FilmSource film(fixturePath(name), [&](double) { return ++told > 0; });
        EXPECT_EQ(told, 0);
    }
}

// The problem opening this film with this progress fails with.
FilmProblem openingProblem(const char *name, const OpeningProgress &progress)
{
    try {
        FilmSource(fixturePath(name), progress);
    } catch (const FilmError &error) {
        return error.problem();
    }
    ADD_FAILURE() << name << " opened";
    return FilmProblem::NoFilmOpen;
}

TEST(OpeningProgress, AnsweringFalseCancelsWithItsOwnProblem)
{
    for (const int cancelAt : {0, 2}) {
        int calls = 0;
        EXPECT_EQ(openingProblem("mpeg2.mpg", [&](double) { return calls++ < cancelAt; }),
                  FilmProblem::OpeningCancelled);
        EXPECT_EQ(calls, cancelAt + 1);
    }
    // A file that is no film still fails for its own reason.
    EXPECT_EQ(openingProblem("sound.wav", [](double) { return true; }), FilmProblem::NoVideoTrack);
}

}  // namespace
