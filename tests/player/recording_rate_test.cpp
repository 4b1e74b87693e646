// Slow-motion films note the rate they were recorded at beside the rate
// they play at; the player reads it where the film notes it, and only there.

#include "FilmFixtures.h"

#include "player/FilmSource.h"

#include <gtest/gtest.h>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

TEST(RecordingRate, ReadWhereTheFilmNotesItAndOnlyThere)
{
    int noted = 0;
    for (const FilmFixture &fixture : filmFixtures()) {
        SCOPED_TRACE(fixture.fileName.toStdString());
        const FilmSource film(fixturePath(fixture.fileName));
        const std::optional<double> rate = film.captureFramesPerSecond();
        if (fixture.info.contains("capture_fps")) {
            ++noted;
            ASSERT_TRUE(rate.has_value());
            EXPECT_DOUBLE_EQ(*rate, fixture.info["capture_fps"].toDouble());
        } else {
            EXPECT_FALSE(rate.has_value());
        }
    }
    EXPECT_EQ(noted, 1);
    const FilmSource slowMotion(fixturePath("slowmotion.mp4"));
    EXPECT_EQ(slowMotion.captureFramesPerSecond(), 240.0);
    EXPECT_EQ(slowMotion.framesPerSecond(), 30.0);
}

}  // namespace
