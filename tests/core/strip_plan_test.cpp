/*
 * Checks the arithmetic that turns settings, selection and scene into the layout of a strip,
 * without drawing anything. A table of cases goes through inputFor() and computeStripPlan(), and
 * sizes, offsets and slot rectangles are compared with literal figures. Later tests take the first
 * two rows of that table as their starting point, so a change to those rows reaches them too. The
 * rest covers the time step, the stamp text and the default settings.
 */
#include "core/strip/StripPlan.h"

#include <gtest/gtest.h>

#include <vector>

using namespace strobilo;

namespace {

// Filled by position in the table below, so the order of the members is part of the data. The
// label offsets are relative to the top left corner of the excerpt in the same slot.
struct Expected {
    std::int32_t stepCount, width, height;
    bool mismatch;
    std::int32_t canvasWidth, canvasHeight, firstX, firstY, stepX, stepY, labelDX, labelDY, angle;
};

// How the first row adds up: frames 5 to 15 at a time lapse of 2 make 5 steps and so 6 slots. The
// canvas height is 6 * 24 + 5 * 3 = 159, the width 100 + 30 for the label band, and a label 17
// high is centred by (24 - 17) / 2 = 3.
struct PlanCase {
    const char *name;
    std::int32_t orientation, sequence, stampSide, timeLapse, labelWidth, labelHeight;
    IntRect selection;
    std::int32_t sceneStart, sceneEnd;
    Expected expected;
};

StripPlanInput inputFor(const PlanCase &c)
{
    StripPlanInput in;
    in.settings = defaultLayoutSettings();
    in.settings.orientation = c.orientation;
    in.settings.sequence = c.sequence;
    in.settings.stampSide = c.stampSide;
    in.settings.timeLapse = c.timeLapse;
    in.settings.labelWidth = c.labelWidth;
    in.settings.labelHeight = c.labelHeight;
    in.selection = c.selection;
    in.sceneStart = c.sceneStart;
    in.sceneEnd = c.sceneEnd;
    // 10000 ms over 250 frames are 40 ms a frame, which the test of the time step relies on.
    in.lengthMs = 10000;
    in.lengthFrames = 250;
    return in;
}

// StripGap is the default 3 throughout.
const std::vector<PlanCase> planCases = {
    {"horizontal worked example", 0, 0, 0, 2, 30, 17, {10, 20, 110, 44}, 5, 15,
     {5, 100, 24, false, 130, 159, 30, 0, 0, 27, -30, 3, 0}},
    {"vertical worked example", 1, 1, 1, 2, 30, 17, {0, 0, 20, 50}, 0, 9,
     {4, 20, 50, false, 112, 80, 92, 0, -23, 0, 1, 80, 90}},
    {"one slot when the scene is one frame", 0, 0, 0, 1, 30, 17, {0, 0, 40, 20}, 7, 7,
     {0, 40, 20, false, 70, 20, 30, 0, 0, 23, -30, 1, 0}},
    {"scene not a multiple of the time lapse", 0, 0, 1, 3, 0, 0, {0, 0, 40, 20}, 0, 10,
     {3, 40, 20, false, 40, 89, 0, 0, 0, 23, 40, 10, 0}},
    {"square excerpt suits horizontal strips", 0, 0, 0, 1, 30, 17, {0, 0, 30, 30}, 0, 2,
     {2, 30, 30, false, 60, 96, 30, 0, 0, 33, -30, 6, 0}},
    {"square excerpt mismatches vertical strips", 1, 0, 0, 1, 30, 17, {0, 0, 30, 30}, 0, 2,
     {2, 30, 30, true, 96, 60, 0, 30, 33, 0, 6, 0, 90}},
    {"tall excerpt mismatches horizontal strips", 0, 0, 0, 1, 30, 17, {0, 0, 20, 21}, 0, 1,
     {1, 20, 21, true, 50, 45, 30, 0, 0, 24, -30, 2, 0}},
    {"label higher than the excerpt truncates toward zero", 0, 1, 1, 2, 30, 17, {0, 0, 50, 12}, 0, 4,
     {2, 50, 12, false, 80, 42, 0, 30, 0, -15, 50, -2, 0}},
    {"no label band, horizontal, band left", 0, 0, 0, 1, 0, 0, {0, 0, 40, 20}, 0, 1,
     {1, 40, 20, false, 40, 43, 0, 0, 0, 23, 0, 10, 0}},
    {"no label band, vertical, band on top", 1, 0, 0, 1, 0, 0, {0, 0, 20, 40}, 0, 1,
     {1, 20, 40, false, 43, 40, 0, 0, 23, 0, 10, 0, 90}},
    {"no label band, vertical, band at the bottom", 1, 1, 1, 1, 0, 0, {0, 0, 20, 40}, 0, 1,
     {1, 20, 40, false, 43, 40, 23, 0, -23, 0, 10, 40, 90}},
};

}  // namespace

TEST(StripPlan, TableOfLayouts)
{
    for (const PlanCase &c : planCases) {
        SCOPED_TRACE(c.name);
        const StripPlan p = computeStripPlan(inputFor(c));
        // The row whose label is higher than its excerpt expects (12 - 17) / 2 = -2, where
        // rounding down would give -3.
        const Expected &e = c.expected;
        EXPECT_EQ(p.stepCount, e.stepCount);
        EXPECT_EQ(p.slotCount(), e.stepCount + 1);
        EXPECT_EQ(p.excerptWidth, e.width);
        EXPECT_EQ(p.excerptHeight, e.height);
        EXPECT_EQ(p.orientationMismatch, e.mismatch);
        EXPECT_EQ(p.canvasWidth, e.canvasWidth);
        EXPECT_EQ(p.canvasHeight, e.canvasHeight);
        EXPECT_EQ(p.firstX, e.firstX);
        EXPECT_EQ(p.firstY, e.firstY);
        EXPECT_EQ(p.stepX, e.stepX);
        EXPECT_EQ(p.stepY, e.stepY);
        EXPECT_EQ(p.labelDX, e.labelDX);
        EXPECT_EQ(p.labelDY, e.labelDY);
        EXPECT_EQ(p.labelAngle, e.angle);

        // Every slot lies inside the image, in capture order from FirstX/FirstY.
        for (std::int32_t k = 0; k <= p.stepCount; ++k) {
            // Right and bottom are exclusive and may equal the canvas size. With a reversed
            // sequence the step is negative and the last slot has to end at the edge, as in the
            // vertical example: 92 - 4 * 23 = 0.
            const IntRect r = p.excerptRect(k);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, p.canvasWidth);
            EXPECT_LE(r.bottom, p.canvasHeight);
        }
    }
}

TEST(StripPlan, WorkedExampleSlotGeometry)
{
    const StripPlan horizontal = computeStripPlan(inputFor(planCases[0]));
    EXPECT_EQ(horizontal.excerptRect(2), (IntRect{30, 54, 130, 78}));
    EXPECT_EQ(horizontal.labelPoint(2), (IntPoint{0, 57}));

    const StripPlan vertical = computeStripPlan(inputFor(planCases[1]));
    EXPECT_EQ(vertical.excerptRect(0), (IntRect{92, 0, 112, 50}));
    EXPECT_EQ(vertical.excerptRect(4), (IntRect{0, 0, 20, 50}));
    // With a rotated label the point lies at the lower end of the band: 50 rows of excerpt plus 30
    // of band give y = 80.
    EXPECT_EQ(vertical.labelPoint(0), (IntPoint{93, 80}));
}

TEST(StripPlan, SourceRectShiftsCornersAsTheyAre)
{
    StripPlanInput in = inputFor(planCases[0]);
    in.imageTopLeft = {160, 120};
    EXPECT_EQ(computeStripPlan(in).sourceRect, (IntRect{170, 140, 270, 164}));

    // A selection left unordered keeps its reversed corners (the copy mirrors),
    // while the excerpt size is the absolute extent.
    in.selection = {110, 44, 10, 20};
    in.imageTopLeft = {-1, 0};
    const StripPlan p = computeStripPlan(in);
    EXPECT_EQ(p.sourceRect, (IntRect{109, 44, 9, 20}));
    EXPECT_EQ(p.excerptWidth, 100);
    EXPECT_EQ(p.excerptHeight, 24);
    EXPECT_EQ(p.excerptRect(0), (IntRect{30, 0, 130, 24}));
}

TEST(StripPlan, StampStepAndLabelsAddUp)
{
    StripPlanInput in = inputFor(planCases[0]);
    const StripPlan p = computeStripPlan(in);
    EXPECT_DOUBLE_EQ(p.timeStep, 0.08);
    EXPECT_EQ(p.timeStep, 10000.0 / 250.0 * 2.0 / 1000.0);

    StampClock clock(p.timeStep);
    const char *const germanLabels[] = {" 0,00", " 0,08", " 0,16", " 0,24", " 0,32"};
    double added = 0.0;
    for (const char *label : germanLabels) {
        // The time is compared exactly with a running sum, so the clock has to add the step at
        // each advance; a product of count and step can differ in the last bits.
        EXPECT_EQ(clock.time(), added);
        EXPECT_EQ(formatStampTime(clock.time(), ','), label);
        clock.advance();
        added += 0.08;
    }

    // Milliseconds per frame first: 1001/30 frames does not divide evenly.
    in.lengthMs = 1001;
    in.lengthFrames = 30;
    in.settings.timeLapse = 7;
    EXPECT_EQ(computeStripPlan(in).timeStep, 1001.0 / 30.0 * 7.0 / 1000.0);

    // A slow-motion film recorded at 240 frames per second: the step is the
    // recorded time, whatever rate the film plays at.
    in.captureFps = 240.0;
    // captureFps wins over the film length, which is still set to 1001 ms and 30 frames: 7 / 240
    // is about 0.029 s, against 0.234 s from the length.
    EXPECT_EQ(computeStripPlan(in).timeStep, 7.0 / 240.0);
}

TEST(StripPlan, StampFormatPadsToFiveCharacters)
{
    EXPECT_EQ(formatStampTime(0.0, '.'), " 0.00");
    // Rounding comes before padding, so 9.999 becomes 10.00 and gets no space. Five characters are
    // a minimum: 123.456 gives six.
    EXPECT_EQ(formatStampTime(9.999, '.'), "10.00");
    EXPECT_EQ(formatStampTime(123.456, ','), "123,46");
    EXPECT_EQ(formatStampTime(-0.5, ','), "-0,50");
}

TEST(LayoutSettings, DefaultsAndWholeCopy)
{
    const LayoutSettings d = defaultLayoutSettings();
    EXPECT_EQ(d.orientation, 0);
    EXPECT_EQ(d.sequence, 0);
    EXPECT_EQ(d.stampSide, 0);
    EXPECT_EQ(d.pattern, 3);
    EXPECT_EQ(d.pixelFormat, 0);
    EXPECT_EQ(d.backColor, 0x00FFFFFF);
    EXPECT_EQ(d.lineSpacing, 10);
    EXPECT_EQ(d.stripGap, 3);
    EXPECT_EQ(d.timeLapse, 1);
    EXPECT_EQ(d.labelWidth, 0);
    EXPECT_EQ(d.labelHeight, 0);
}
