#pragma once

#include "core/overlay/OverlayCapture.h"
#include "core/measure/Motion.h"

#include <functional>
#include <vector>

namespace strobilo {

// Collects the object's position in each frame an overlay run captures, in
// picture pixels, by listening to the run: the run that makes the
// stroboscopic picture can measure the motion on the way, and a run that
// only measures costs no more than the picture.
class PositionTracker {
public:
    // Seconds of a frame of the scene, first captured frame at 0.
    using SceneClock = std::function<double(int frame)>;

    // excerpt: the run's SourceRect, to take centres back into the picture.
    PositionTracker(const IntRect &excerpt, SceneClock clock);

    // To pass to OverlayCapture::run or findObjects; valid while the
    // tracker lives. Starts the frames anew for each run.
    FrameObject listener();

    const std::vector<TrackedFrame> &frames() const { return frames_; }

private:
    void take(const OverlayPosition &position, const QImage &frame, const QImage &background,
              const ObjectMask &object);

    IntRect excerpt_;
    SceneClock clock_;
    std::vector<TrackedFrame> frames_;
};

// The scene's clock for a film: a frame's time on the film's own clock
// from the scene's first frame, stretched by filmRate / recordingRate for
// slow motion (recordingRate 0: none).
PositionTracker::SceneClock sceneClock(std::function<double(int frame)> frameTime, int firstFrame, double filmRate,
                                       double recordingRate);

}  // namespace strobilo
