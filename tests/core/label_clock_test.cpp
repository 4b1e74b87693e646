// Label times and their decimals: neighbouring labels never read the same,
// and "%5.2f" stays where one step is at least 0.01 s.

#include "core/strip/LabelClock.h"
#include "core/strip/StripPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace strobilo;

namespace {

std::string label(double seconds, int decimals)
{
    return formatStampTime(seconds, '.', decimals);
}

// Every frame rate a camera or a slow-motion phone records at, by every
// time lapse: 300 labels of a steady film, as a run adds them up.
TEST(LabelClock, NeighbouringLabelsDifferAndTwoDecimalsStayWhereTheStepAllows)
{
    const double rates[] = {10, 15, 24, 25, 30000.0 / 1001, 30, 50, 60, 100, 119.88, 120, 240,
                            480, 960, 1000, 1200, 2000, 2400, 5000, 10000, 100000};
    const int timeLapses[] = {1, 2, 3, 7, 10, 100};
    for (const double rate : rates)
        for (const int timeLapse : timeLapses) {
            SCOPED_TRACE(std::to_string(rate) + " frames/s, time lapse " + std::to_string(timeLapse));
            const double step = timeLapse / rate;
            LabelClock clock(step, FrameSeries{0, timeLapse, 300 * timeLapse}, {});
            StampClock reference(step);
            if (step >= 0.01) {
                EXPECT_EQ(clock.decimals(), 2);
            }
            std::string previous;
            for (int k = 0; k < 300; ++k) {
                const std::string text = label(clock.time(), clock.decimals());
                ASSERT_NE(text, previous) << "label " << k;
                if (step >= 0.01) {
                    ASSERT_EQ(text, formatStampTime(reference.time(), '.')) << "label " << k;
                }
                previous = text;
                clock.advanceTo((k + 1) * timeLapse);
                reference.advance();
            }
        }
}

TEST(LabelClock, DecimalsFollowTheStep)
{
    EXPECT_EQ(labelDecimals(0.04), 2);
    EXPECT_EQ(labelDecimals(0.01), 2);
    EXPECT_EQ(labelDecimals(1.0 / 240), 3);
    EXPECT_EQ(labelDecimals(0.001), 3);
    EXPECT_EQ(labelDecimals(1.0 / 2000), 4);
    EXPECT_EQ(labelDecimals(1.0 / 10000), 4);
    EXPECT_EQ(labelDecimals(1.0 / 100000), 5);
    // The 30th label at 240 frames/s is 0.125 s.
    EXPECT_EQ(label(30.0 / 240, labelDecimals(1.0 / 240)), "0.125");
    EXPECT_EQ(formatStampTime(1.5, ',', 4), "1,5000");
}

// A film whose frames have their own times: each label is its frame's time
// less the first frame's, and the decimals part the closest two.
TEST(LabelClock, OwnFrameTimesGiveTheLabels)
{
    const double times[] = {0.0, 0.033, 0.067, 0.100, 0.2005, 0.2015, 0.234, 0.301, 0.334};
    const FrameTimes frameTimes = [&](std::int32_t frame) { return times[frame]; };

    LabelClock everyFrame(1.0 / 30, FrameSeries{1, 1, 8}, frameTimes);
    EXPECT_EQ(everyFrame.decimals(), 3);  // 0.2005 and 0.2015 lie 1 ms apart
    for (int frame = 1; frame <= 8; ++frame) {
        if (frame > 1)
            everyFrame.advanceTo(frame);
        EXPECT_DOUBLE_EQ(everyFrame.time(), times[frame] - times[1]) << frame;
    }

    LabelClock everyOther(2.0 / 30, FrameSeries{0, 2, 8}, frameTimes);
    EXPECT_EQ(everyOther.decimals(), 2);
    for (const int frame : {2, 4, 6})
        everyOther.advanceTo(frame);
    EXPECT_EQ(label(everyOther.time(), everyOther.decimals()), " 0.23");
}

}  // namespace
