#pragma once

#include "core/LayoutSettings.h"

#include <cstdint>
#include <string>

namespace strobilo {

// Left, top, right, bottom; right and bottom excluded. Corners are kept as
// given: nothing here orders them.
struct IntRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const IntRect &, const IntRect &) = default;
};

struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const IntPoint &, const IntPoint &) = default;
};

// Everything a strip plan is computed from.
struct StripPlanInput {
    TLayoutSettings settings{};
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

// The geometry of one strip image (Orientation 0 or 1).
struct TStripPlan {
    std::int32_t StepCount = 0;
    std::int32_t ExcerptWidth = 0;
    std::int32_t ExcerptHeight = 0;
    IntRect SourceRect;
    bool OrientationMismatch = false;
    std::int32_t CanvasWidth = 0;
    std::int32_t CanvasHeight = 0;
    std::int32_t FirstX = 0;
    std::int32_t FirstY = 0;
    std::int32_t StepX = 0;
    std::int32_t StepY = 0;
    std::int32_t LabelDX = 0;
    std::int32_t LabelDY = 0;
    std::int32_t LabelAngle = 0;
    double StampStep = 0.0;

    std::int32_t slotCount() const { return StepCount + 1; }
    // Excerpt rectangle of slot k (k counted in the order of capture).
    IntRect excerptRect(std::int32_t k) const;
    // Reference point of slot k's label.
    IntPoint labelPoint(std::int32_t k) const;
};

TStripPlan computeStripPlan(const StripPlanInput &input);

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

// The excerpt a freshly loaded film starts with: a band 24 pixels high
// across the whole picture, centred vertically.
IntRect initialExcerptBand(std::int32_t pictureWidth, std::int32_t pictureHeight);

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

// "%5.2f" with the given decimal separator: two decimals, padded on the left
// with blanks to at least five characters.
std::string formatStampTime(double seconds, char decimalSeparator);

}  // namespace strobilo
