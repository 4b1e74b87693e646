#pragma once

#include "core/overlay/ObjectMask.h"
#include "core/overlay/ObjectsInBands.h"
#include "core/strip/StripCapture.h"
#include "core/image/StripImage.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace strobilo {

class HeldFrames;
using Holdings = std::vector<std::unique_ptr<HeldFrames>>;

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
    // Picture pixels to the metre of a film with a scale, for a scale bar;
    // 0 for none.
    double scaleBarPixelsPerMetre = 0.0;
    // A cross at each frame's object centre, where measuring finds it.
    bool positionCrosses = false;
};

// The still background a run takes and the threshold it works out from
// the film's noise.
struct StillGround {
    QImage background;  // Format_RGB888
    int automaticThreshold = 0;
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
// Two passes: the first captures every frame once and keeps it, in memory
// as far as the budget allows, the rest in a temporary file; the background
// comes from an even sample of them; the second finds each frame's object.
// The same frames and settings always give the same picture, whatever the
// budget.
class OverlayCapture {
public:
    // Frames beyond it wait in the temporary file, mostly still in the
    // system's file cache; reading them back costs far less than decoding,
    // so a small budget costs little time.
    static constexpr std::int64_t DefaultFrameBudgetBytes = std::int64_t(8) << 20;

    OverlayCapture(FrameStepper &player, PictureSource &pictures, LabelDrawing labels);

    // Bytes of frames held in memory at once.
    void setFrameBudget(std::int64_t bytes) { frameBudget_ = bytes; }

    // The finished picture, or nothing when progress.cancelled said so.
    // ImageTooLarge for an excerpt too large for any picture;
    // WorkingSpaceShort, with the bytes needed, when the memory or the
    // temporary file for its frames cannot be had.
    // Each frame's object is also told to alsoTell, so that one run can
    // both picture and measure the motion.
    std::optional<StripImage> run(const OverlaySettings &settings, const CaptureScene &scene,
                                  const OverlayProgress &progress = {}, const FrameObject &alsoTell = {});
    // The same passes without the picture: each frame's object told to
    // tell. Answers false when progress.cancelled said so.
    bool findObjects(const OverlaySettings &settings, const CaptureScene &scene, const OverlayProgress &progress,
                     const FrameObject &tell);

    // The still ground a run of the scene with these settings would take,
    // from the sampled frames alone, so that which pixels count as the
    // object can be shown before a run. Leaves the player anywhere in the
    // scene.
    StillGround stillGround(const OverlaySettings &settings, const CaptureScene &scene);
    // The excerpt the player shows now, as a run captures it.
    QImage currentExcerpt(const IntRect &sourceRect);

    // The frames the last run captured, in order.
    const std::vector<OverlayPosition> &positions() const { return positions_; }
    // The threshold it used.
    int threshold() const { return threshold_; }
    // Frames it kept in the temporary file.
    int framesInFile() const { return framesInFile_; }

private:
    // What the second pass does with the frames besides finding their objects.
    struct SecondPass {
        // Told the still background before the pass.
        std::function<void(const QImage &background)> background;
        // Where given, each band of a frame's object is placed on the core
        // that found it.
        BandPlacing place;
        // Told each frame's object in order; the frame itself (else a null
        // image) where wholeFrames.
        FrameObject tell;
        bool wholeFrames = false;
    };

    // Both passes.
    bool passes(const OverlaySettings &settings, const CaptureScene &scene, const OverlayProgress &progress,
                const SecondPass &second);
    // The excerpt as the source shows it now, into an RGB888 image of its
    // size (made anew when into is none).
    void captureExcerpt(const IntRect &sourceRect, QImage &into);
    bool capture(const OverlaySettings &settings, const CaptureScene &scene, const OverlayProgress &progress,
                 const SecondPass &second);
    // The capture with frames held as held says, one holding a core that
    // finds objects; nothing when held[0] could not hold a frame.
    std::optional<bool> captureHeld(Holdings &held, const OverlaySettings &settings, const CaptureScene &scene,
                                    const OverlayProgress &progress, const SecondPass &second);

    FrameStepper &player_;
    PictureSource &pictures_;
    LabelDrawing labels_;
    std::int64_t frameBudget_ = DefaultFrameBudgetBytes;
    std::vector<OverlayPosition> positions_;
    int threshold_ = 0;
    int framesInFile_ = 0;
    // The last run's frames, let go on a thread of their own.
    std::future<void> lettingGo_;
};

}  // namespace strobilo
