#pragma once

#include "core/film/FrameSeries.h"
#include "core/strip/LabelClock.h"
#include "core/strip/LayoutSettings.h"
#include "core/strip/StripComposer.h"
#include "core/image/StripImage.h"
#include "core/strip/StripPlan.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace strobilo {

// The player as a capture sees it: synchronous seeks and steps, and the
// position they leave.
class FrameStepper {
public:
    virtual ~FrameStepper() = default;
    virtual void seekTo(int frame) = 0;
    virtual void stepBy(int frames) = 0;
    virtual int position() const = 0;
    // Told before a run which frames it will show, and with nothing after
    // it. A player may leave out work no frame of the series needs; any
    // other frame still comes right, only perhaps slower.
    virtual void expectFrames(const std::optional<FrameSeries> &series) { (void)series; }
    // Told when a run is done with the film for a while: the player may let
    // go of the memory it keeps for decoding.
    virtual void releaseDecodingMemory() {}
};

// Tells a player the frames of a run for as long as it lasts.
class ExpectedFrames {
public:
    ExpectedFrames(FrameStepper &player, const FrameSeries &series) : player_(player) { player_.expectFrames(series); }
    ~ExpectedFrames() { player_.expectFrames(std::nullopt); }
    ExpectedFrames(const ExpectedFrames &) = delete;
    ExpectedFrames &operator=(const ExpectedFrames &) = delete;

private:
    FrameStepper &player_;
};

// A picture of the window's client area as it shows the player's current
// frame.
struct ShownRegion {
    QImage picture;
    IntPoint origin;  // client coordinates of the picture's top-left pixel
};

class PictureKeeper;

// Where captured pixels come from. The answer covers at least the part of
// the region that shows the film; what it leaves out counts as black.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual ShownRegion shownRegion(const IntRect &orderedRegion) = 0;
    // A keeper of the region's pictures, each call a new one; nothing
    // where the source cannot keep them.
    virtual std::unique_ptr<PictureKeeper> pictureKeeper(const IntRect &orderedRegion);
};

// The frames a capture covers: first to last, both included.
struct CaptureScene {
    std::int32_t first = 0;
    std::int32_t last = 0;

    friend bool operator==(const CaptureScene &, const CaptureScene &) = default;
};

// The scene a run works on. The end position lengthFrames shows no frame
// of its own (the player shows the last frame there), so the last frame
// captured is at most lengthFrames - 1; a start beyond that comes down to it.
CaptureScene captureScene(std::int32_t sceneStart, std::int32_t sceneEnd, std::int32_t lengthFrames);

// Raises ImageTooLarge unless the strip image of these inputs may be made.
// Works in 64 bits, so a scene far too long for any image is refused here
// and never reaches the plan's 32-bit arithmetic.
void ensureStripCanBeCreated(const StripPlanInput &input);

// Time label drawing: the text of a time with so many decimals, and how it
// is painted. With
// extent (where paint paints a label at (x, y), turned by angle, with that
// text), the run finishes the rows it is done with while it waits for
// frames; without, it converts the whole image at the end.
struct LabelDrawing {
    std::function<QString(double seconds, int decimals)> text;
    StripComposer::LabelPainter paint;
    std::function<IntRect(int x, int y, int angle, const QString &text)> extent = {};
    // Loads, on any thread, what the first label drawn would wait for. A
    // strip has its labels' size, and so their font, before it starts; a
    // stroboscopic picture draws them only at its end, and loads it while
    // it finds the objects.
    std::function<void()> prepare = {};
};

// Fills a strip image frame by frame: slot k gets the excerpt of frame
// first + k * TimeLapse and its time label, up to and including the
// scene's last frame. The labels step by the plan's timeStep, or where the
// film's frames have their own times follow those. Stops early when a step does not move the player
// forward, and never steps past the last slot, so the player is never
// sent back to the film's start.
class StripCapture {
public:
    // Called once after every strip; answers false to abandon the run.
    using AfterStrip = std::function<bool()>;

    StripCapture(FrameStepper &player, PictureSource &pictures, LabelDrawing labels);

    // The recorded times of the frames, for a film whose frames have their
    // own; none (the default) for a steady rate.
    void setFrameTimes(FrameTimes times) { frameTimes_ = std::move(times); }
    // A scale bar in the lower right corner of the last excerpt, for a film
    // with this many picture pixels to the metre; 0 (the default) for none.
    void setScaleBar(double pixelsPerMetre) { scaleBarPixelsPerMetre_ = pixelsPerMetre; }

    // The plan must come from computeStripPlan over scene. Answers the
    // finished image, or nothing when afterStrip abandoned the run.
    std::optional<StripImage> run(const StripPlan &plan, const LayoutSettings &settings, const CaptureScene &scene,
                                  const AfterStrip &afterStrip = {});
    // The same image, its rows handed to rows as they are finished instead
    // of kept, so that a long strip going downwards holds only a few strips'
    // rows. Answers false when afterStrip abandoned the run. Raises
    // RowsAlreadyWritten should a label reach back to rows handed out.
    bool runInto(const StripPlan &plan, const LayoutSettings &settings, const CaptureScene &scene,
                 const RowSink &rows, const AfterStrip &afterStrip = {});

    // Strips filled by the last run.
    int stripsCaptured() const { return captured_; }
    // Destination of the last excerpt copied, in strip image coordinates.
    IntRect lastDestRect() const { return lastDest_; }

private:
    bool fill(StripComposer &composer, const StripPlan &plan, const LayoutSettings &settings,
              const CaptureScene &scene, const AfterStrip &afterStrip);
    void drawScaleBar(StripComposer &composer) const;

    // The rows a run has put into the pixel format ahead of the end.
    class RowsDone {
    public:
        void settleBeside(StripComposer &composer, const IntRect &excerpt, const IntRect &label,
                          const IntRect &nextExcerpt);

    private:
        int above_ = 0;
        int below_ = std::numeric_limits<int>::max();
    };

    FrameStepper &player_;
    PictureSource &pictures_;
    LabelDrawing labels_;
    FrameTimes frameTimes_;
    double scaleBarPixelsPerMetre_ = 0;
    int captured_ = 0;
    IntRect lastDest_;
};

// The excerpt of sourceRect (client coordinates, corners as they are) as
// the source shows it now, copied into destRect of the composer.
void copyShownExcerpt(PictureSource &pictures, StripComposer &composer, const IntRect &sourceRect,
                      const IntRect &destRect);

}  // namespace strobilo
