#pragma once

#include "core/Geometry.h"
#include "core/strip/LayoutSettings.h"

#include <cstdint>
#include <string>

namespace strobilo {

// Everything a strip plan is computed from.
struct StripPlanInput {
    LayoutSettings settings{};
    std::int32_t sceneStart = 0;
    std::int32_t sceneEnd = 0;
    IntRect selection;          // in Image1's coordinates, corners as they are
    IntPoint imageTopLeft;      // Image1's position in the main window's client area
    std::int32_t lengthMs = 0;
    std::int32_t lengthFrames = 0;
    // Frames per second at which the scene was recorded, for slow-motion
    // films played slower than shot: the labels' time step follows it. 0
    // takes the film's own rate, lengthFrames per lengthMs.
    double captureFps = 0.0;
};

// The geometry of one strip image (orientation 0 or 1).
struct StripPlan {
    std::int32_t stepCount = 0;
    std::int32_t excerptWidth = 0;
    std::int32_t excerptHeight = 0;
    IntRect sourceRect;
    bool orientationMismatch = false;
    std::int32_t canvasWidth = 0;
    std::int32_t canvasHeight = 0;
    std::int32_t firstX = 0;
    std::int32_t firstY = 0;
    std::int32_t stepX = 0;
    std::int32_t stepY = 0;
    std::int32_t labelDX = 0;
    std::int32_t labelDY = 0;
    std::int32_t labelAngle = 0;
    double timeStep = 0.0;

    std::int32_t slotCount() const { return stepCount + 1; }
    // Excerpt rectangle of slot k (k counted in the order of capture).
    IntRect excerptRect(std::int32_t k) const;
    // Reference point of slot k's label.
    IntPoint labelPoint(std::int32_t k) const;
};

StripPlan computeStripPlan(const StripPlanInput &input);

// Seconds between the times of two captured frames: timeLapse frames at the
// recording rate where one is known (above 0), else at the rate the film's
// length gives.
double stampStep(std::int32_t timeLapse, std::int32_t lengthMs, std::int32_t lengthFrames, double captureFps);

// The strip image's size in 64 bits: what computeStripPlan puts into its
// 32-bit fields, so a caller can refuse a size those fields cannot hold.
struct CanvasExtent {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
CanvasExtent stripCanvasExtent(const StripPlanInput &input);

// Label times, added up strip by strip: 0, s, s+s, ... (never k * s, so the
// labels show the same rounding the run accumulates).
class StampClock {
public:
    explicit StampClock(double stampStep) : step_(stampStep) {}
    double time() const { return time_; }
    void advance() { time_ += step_; }

private:
    double step_;
    double time_ = 0.0;
};

// "%5.2f" with the given decimal separator: two decimals (or as many as
// given), padded on the left with blanks to at least five characters.
std::string formatStampTime(double seconds, char decimalSeparator, int decimals = 2);

// The decimals of labels at least step seconds apart: two while that is
// 0.01 s or more, below that as many as keep neighbouring labels apart
// (three at 240 frames/s, four beyond 1,000).
int labelDecimals(double step);

}  // namespace strobilo
