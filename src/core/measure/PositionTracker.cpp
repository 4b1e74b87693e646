/*
 * Records, for each object an overlay run reports, its time and its centre in the whole picture.
 * listener() gives the run a callback that leads to take(), which asks objectCentre for the
 * position and the scene clock for the seconds. sceneClock builds such a clock from a film's frame
 * times.
 */
#include "core/measure/PositionTracker.h"

#include "core/overlay/ObjectCentre.h"

#include <utility>

namespace strobilo {

PositionTracker::PositionTracker(const IntRect &excerpt, SceneClock clock)
    : excerpt_(excerpt)
    , clock_(std::move(clock))
{
}

FrameObject PositionTracker::listener()
{
    frames_.clear();
    // The callback holds a pointer to this tracker, so the tracker must also stay in place during
    // the run.
    return [this](const OverlayPosition &position, const QImage &frame, const QImage &background,
                  const ObjectMask &object) { take(position, frame, background, object); };
}

void PositionTracker::take(const OverlayPosition &position, const QImage &frame, const QImage &background,
                           const ObjectMask &object)
{
    // A frame without a clear centre is still recorded, with its position left empty.
    TrackedFrame tracked{position.frame, clock_(position.frame), std::nullopt};
    if (const std::optional<QPointF> centre = objectCentre(frame, background, object)) {
        // Excerpt column 0 is the source column at the first corner, counted
        // backwards when the corners are swapped.
        const double x = excerpt_.right < excerpt_.left ? excerpt_.left - centre->x() : excerpt_.left + centre->x();
        const double y = excerpt_.bottom < excerpt_.top ? excerpt_.top - centre->y() : excerpt_.top + centre->y();
        tracked.found = QPointF(x, y);
    }
    frames_.push_back(tracked);
}

PositionTracker::SceneClock sceneClock(std::function<double(int frame)> frameTime, int firstFrame, double filmRate,
                                       double recordingRate)
{
    // A film played at 30 and recorded at 240 frames per second gives 0.125, so one second of film
    // is an eighth of a second of motion.
    const double stretch = recordingRate > 0 && filmRate > 0 ? filmRate / recordingRate : 1.0;
    // Must be read before frameTime is moved into the clock.
    const double start = frameTime(firstFrame);
    return [frameTime = std::move(frameTime), start, stretch](int frame) { return (frameTime(frame) - start) * stretch; };
}

}  // namespace strobilo
