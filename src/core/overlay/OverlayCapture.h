#pragma once

#include "core/overlay/ObjectMask.h"
#include "core/strip/StripCapture.h"
#include "core/image/StripImage.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace strobilo {

// What a stroboscopic picture is made from, besides the frames.
struct OverlaySettings {
    IntRect sourceRect;          // the excerpt, client coordinates, corners as they are
    std::int32_t timeLapse = 1;  // frames between captured frames, as for strips
    // Colour distance (sum of the red, green and blue differences) above
    // which a pixel belongs to the moving object; 0 works it out from the
    // film's noise.
    std::int32_t threshold = 0;
    bool timeMarks = true;
    double timeStep = 0.0;      // seconds from one captured frame to the next
    // Where the film's frames have their own times, the recorded time of
    // each; the marks then follow them instead of timeStep.
    FrameTimes frameTimes = {};
    std::int32_t pixelFormat = 0;  // as in the layout: 0 8 bits (halftone palette), 1 24 bits
    std::int32_t backColor = 0x00FFFFFF;  // of the time marks' boxes, as in the layout
};

// Where the run stands: done of total frames handled, captured ones and
// placed ones counted apart; answers from cancelled() == true abandon it.
struct OverlayProgress {
    std::function<void(int done, int total)> report = {};
    std::function<bool()> cancelled = {};
};

// One captured frame as the picture shows it.
struct OverlayPosition {
    int frame = 0;        // the player's position
    double seconds = 0.0; // its time mark's time
    int decimals = 2;     // the time mark's decimals
    bool found = false;   // whether the frame shows a moving object
    IntPoint centre;      // the object's centre, excerpt coordinates
};

// Told of each captured frame in capture order during the second pass: its
// position, the excerpt (Format_RGB888), the still background and the
// object found in it. Frame and mask hold only for the call.
using FrameObject =
    std::function<void(const OverlayPosition &position, const QImage &frame, const QImage &background,
                       const ObjectMask &object)>;

// Makes a stroboscopic picture of a scene: the frames a strip run captures
// (the scene's first, every timeLapse-th after it, up to and including its
// last), their excerpts' still background, and every frame's moving
// object placed on it in time order, each with its time beside it.
//
// Two passes: the first captures every frame, keeps an even sample of them
// for the background and as many whole frames as fit the memory budget; the
// second finds each frame's object, taking frames beyond the budget again
// from the player. The same frames and settings always give the same
// picture, whatever the budget.
class OverlayCapture {
public:
    static constexpr std::int64_t DefaultFrameBudgetBytes = std::int64_t(256) << 20;

    OverlayCapture(FrameStepper &player, PictureSource &pictures, LabelDrawing labels);

    // Bytes of frames held at once; the background sample is always held,
    // even beyond it.
    void setFrameBudget(std::int64_t bytes) { frameBudget_ = bytes; }

    // The finished picture, or nothing when progress.cancelled said so.
    // ImageTooLarge for an excerpt too large for any picture.
    // Each frame's object is also told to alsoTell, so that one run can
    // both picture and measure the motion.
    std::optional<StripImage> run(const OverlaySettings &settings, const CaptureScene &scene,
                                  const OverlayProgress &progress = {}, const FrameObject &alsoTell = {});
    // The same passes without the picture: each frame's object told to
    // tell. Answers false when progress.cancelled said so.
    bool findObjects(const OverlaySettings &settings, const CaptureScene &scene, const OverlayProgress &progress,
                     const FrameObject &tell);

    // The frames the last run captured, in order.
    const std::vector<OverlayPosition> &positions() const { return positions_; }
    // The threshold it used.
    int threshold() const { return threshold_; }
    // Frames its second pass took from the player again.
    int framesFetchedAgain() const { return fetchedAgain_; }

private:
    // Both passes; background is told the still background between them.
    bool passes(const OverlaySettings &settings, const CaptureScene &scene, const OverlayProgress &progress,
                const std::function<void(const QImage &background)> &background, const FrameObject &tell);
    // The excerpt as the source shows it now, into an RGB888 image of its
    // size (made anew when into is none).
    void captureExcerpt(const IntRect &sourceRect, QImage &into);
    void fetchAgain(std::size_t index, const IntRect &sourceRect, QImage &into);

    FrameStepper &player_;
    PictureSource &pictures_;
    LabelDrawing labels_;
    std::int64_t frameBudget_ = DefaultFrameBudgetBytes;
    std::vector<OverlayPosition> positions_;
    int threshold_ = 0;
    int fetchedAgain_ = 0;
};

}  // namespace strobilo
