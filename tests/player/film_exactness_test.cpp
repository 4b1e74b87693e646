// Every test film, every frame: opening measures the film as its maker
// says, each frame has its picture's own time, and stepping and seeking in
// any order show exactly the frame asked for, read back from the frame code
// in the picture. Films that store a time for every picture show each of
// them as one frame, so every picture once.

#include "FilmFixtures.h"
#include "FrameReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

std::vector<std::string> filmNames()
{
    std::vector<std::string> names;
    for (const FilmFixture &film : filmFixtures())
        names.push_back(film.fileName.toStdString());
    return names;
}

class FilmExactness : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        film = filmFixture(QString::fromStdString(GetParam()));
        player.open(fixturePath(film.fileName));
        length = player.facts().frames;
    }

    // The code expected at a frame; the end position shows the last frame.
    int expectedAt(int frame) const { return film.frameCodes[std::min(frame, length - 1)]; }

    FilmFixture film;
    MediaPlayer player;
    int length = 0;
};

TEST_P(FilmExactness, MeasuresLengthRateAndUprightSize)
{
    EXPECT_EQ(QString::number(length), film.info["frames"]);
    EXPECT_EQ(int(film.frameCodes.size()), length);
    const FilmFacts facts = player.facts();
    EXPECT_EQ(facts.size(), QSize(film.info["width"].toInt(), film.info["height"].toInt()));
    EXPECT_EQ(QString::number(facts.framesPerSecond, 'g', 10), film.info["fps"]);
    EXPECT_EQ(QString::number(facts.lengthMs), film.info["length_ms"]);
    EXPECT_EQ(facts.variableRate ? "yes" : "no", film.info["variable_rate"]);
    EXPECT_EQ(player.currentFrame().size(), facts.size());
}

TEST_P(FilmExactness, EachFrameHasItsPicturesOwnTime)
{
    ASSERT_EQ(int(film.frameTimes.size()), length);
    const FilmFacts facts = player.facts();
    for (int frame = 0; frame < length; ++frame) {
        // Clocks of whole milliseconds place pictures of a steady rate up
        // to half of one off their beat.
        ASSERT_NEAR(player.frameTime(frame), film.frameTimes[frame], 0.001) << "frame " << frame;
        if (!facts.variableRate) {
            ASSERT_DOUBLE_EQ(player.frameTime(frame), frame / facts.framesPerSecond) << "frame " << frame;
        }
    }
    EXPECT_NEAR(player.frameTime(length), facts.lengthMs / 1000.0, 0.0005);
}

TEST_P(FilmExactness, SteppingOneByOneShowsEveryFrameThenTheEndAndRewindsOnTheNextStep)
{
    for (int frame = 0; frame < length; ++frame) {
        ASSERT_EQ(player.position(), frame);
        ASSERT_EQ(shownCode(player), expectedAt(frame)) << "frame " << frame;
        player.step(1);
    }
    EXPECT_EQ(player.position(), length);
    EXPECT_EQ(shownCode(player), expectedAt(length - 1));
    player.step(1);
    EXPECT_EQ(player.position(), 1);
    EXPECT_EQ(shownCode(player), expectedAt(1));
}

TEST_P(FilmExactness, SeeksInShuffledAndBackwardOrderLandOnTheExactFrame)
{
    std::vector<int> order(length + 1);
    for (int frame = 0; frame <= length; ++frame)
        order[frame] = frame;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<int> backward(order.size());
    std::generate(backward.begin(), backward.end(), [n = length]() mutable { return n--; });
    order.insert(order.end(), backward.begin(), backward.end());
    for (const int frame : order) {
        player.seek(frame);
        ASSERT_EQ(player.position(), frame);
        ASSERT_EQ(shownCode(player), expectedAt(frame)) << "seek to " << frame;
    }
}

TEST_P(FilmExactness, StepsOfSeveralFramesLandExactlyAndStopAtTheEnd)
{
    for (const int stride : {2, 7, 13, 31}) {
        player.seek(1);
        for (int frame = 1; frame < length; frame += stride) {
            ASSERT_EQ(shownCode(player), expectedAt(frame)) << "stride " << stride << " frame " << frame;
            player.step(stride);
        }
        EXPECT_EQ(player.position(), length);
    }
}

// A run tells the player its frames, and pictures no frame of the series
// needs may then be passed over: the series, and frames outside it asked
// for all the same, still show exactly.
TEST_P(FilmExactness, AnExpectedSeriesShowsItsFramesAndAnyOtherExactly)
{
    for (const int stride : {2, 5, 13}) {
        const int first = std::min(3, length - 1);
        player.expectFrames(FrameSeries{first, stride, length - 1});
        player.seek(first);
        for (int frame = first; frame < length; frame += stride) {
            ASSERT_EQ(player.position(), frame);
            ASSERT_EQ(shownCode(player), expectedAt(frame)) << "stride " << stride << " frame " << frame;
            player.step(stride);
        }
        for (int frame = first + 1; frame < length; frame += stride + 1) {
            player.seek(frame);
            ASSERT_EQ(shownCode(player), expectedAt(frame)) << "outside the series of stride " << stride;
        }
        player.expectFrames(std::nullopt);
        player.seek(0);
        for (int frame = 0; frame < length; ++frame, player.step(1))
            ASSERT_EQ(shownCode(player), expectedAt(frame)) << "after the series of stride " << stride;
    }
}

// A run done with the film lets the player go of what it keeps for
// decoding: the frame shown stays, and every frame asked for after it,
// forward, backward or one by one, still shows exactly.
TEST_P(FilmExactness, LettingGoOfDecodingMemoryKeepsTheFrameShownAndEveryOtherExact)
{
    for (const int at : {0, length / 2, length - 1}) {
        player.seek(at);
        player.releaseDecodingMemory();
        ASSERT_EQ(player.position(), at);
        ASSERT_EQ(shownCode(player), expectedAt(at)) << "shown at " << at;
        player.step(1);
        ASSERT_EQ(shownCode(player), expectedAt(at + 1)) << "the step after " << at;
        player.releaseDecodingMemory();
        const int back = std::max(0, at - 3);
        player.seek(back);
        ASSERT_EQ(shownCode(player), expectedAt(back)) << "back from " << at;
    }
    player.seek(0);
    for (int frame = 0; frame < length; ++frame, player.step(1)) {
        ASSERT_EQ(shownCode(player), expectedAt(frame)) << "stepping, frame " << frame;
        if (frame % 7 == 3)
            player.releaseDecodingMemory();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTestFilm, FilmExactness, ::testing::ValuesIn(filmNames()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

}  // namespace
