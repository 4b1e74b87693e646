/*
 * Steps a player through a scene and puts an excerpt and a time label of each frame shown into a
 * StripComposer. One loop, fill, serves both ways of getting the result: run collects the image,
 * runInto hands rows to the caller's sink, and both finish the composer only after fill answers
 * true. While the loop goes on, RowsDone tells the composer which rows the coming slots should
 * leave alone. The last destination and the count of strips stay in the object, for the scale bar
 * and for the caller.
 */
#include "core/strip/StripCapture.h"

#include "core/image/ImageLimits.h"
#include "core/strip/ScaleBar.h"
#include "core/film/PictureKeeper.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace strobilo {

std::unique_ptr<PictureKeeper> PictureSource::pictureKeeper(const IntRect &)
{
    return nullptr;
}

CaptureScene captureScene(std::int32_t sceneStart, std::int32_t sceneEnd, std::int32_t lengthFrames)
{
    // With 100 frames, a scene from 120 to 500 becomes 99 to 99; with none, lengthFrames - 1 is -1
    // and both ends come out as 0.
    const std::int32_t last = std::max(0, std::min(sceneEnd, lengthFrames - 1));
    const std::int32_t first = std::clamp(sceneStart, 0, last);
    return CaptureScene{first, last};
}

void ensureStripCanBeCreated(const StripPlanInput &input)
{
    const CanvasExtent canvas = stripCanvasExtent(input);
    ensureImageCanBeCreated(canvas.width, canvas.height);
}

void copyShownExcerpt(PictureSource &pictures, StripComposer &composer, const IntRect &sourceRect,
                      const IntRect &destRect)
{
    // Only the region asked for is ordered. The corners handed on keep their order, since
    // copyExcerpt reads a mirrored excerpt from it: 300 to 100 with the origin at 50 becomes 250
    // to 50.
    const ShownRegion shown = pictures.shownRegion(ordered(sourceRect));
    const IntRect inPicture{sourceRect.left - shown.origin.x, sourceRect.top - shown.origin.y,
                            sourceRect.right - shown.origin.x, sourceRect.bottom - shown.origin.y};
    composer.copyExcerpt(shown.picture, inPicture, destRect);
}

void StripCapture::RowsDone::settleBeside(StripComposer &composer, const IntRect &excerpt, const IntRect &label,
                                          const IntRect &nextExcerpt)
{
    // Slots that go on downwards leave the rows above the one just drawn
    // alone, slots that go upwards those below it. Should a later label
    // reach back after all, the composer converts those rows again.
    const int top = std::min(excerpt.top, label.top);
    const int bottom = std::max(excerpt.bottom, label.bottom);
    // An excerpt from row 120 with its label below, and the next excerpt lower still, settles the
    // rows up to 120. Slots side by side meet neither condition and leave their rows to finish().
    if (nextExcerpt.top >= bottom) {
        composer.settleRows(above_, top);
        above_ = std::max(above_, top);
    } else if (nextExcerpt.bottom <= top) {
        composer.settleRows(bottom, below_);
        below_ = std::min(below_, bottom);
    }
}

StripCapture::StripCapture(FrameStepper &player, PictureSource &pictures, LabelDrawing labels)
    : player_(player)
    , pictures_(pictures)
    , labels_(std::move(labels))
{
}

std::optional<StripImage> StripCapture::run(const StripPlan &plan, const LayoutSettings &settings,
                                            const CaptureScene &scene, const AfterStrip &afterStrip)
{
    // The finished rows go straight into the image, so that no working
    // canvas of the whole strip is held beside it: fresh memory costs more
    // than the rest of a long strip's work. Only a layout whose labels
    // reach back over finished rows needs the whole canvas, and is made
    // again with it.
    QImage pixels = newFormattedImage(QSize(plan.canvasWidth, plan.canvasHeight), settings.pixelFormat);
    // The rows handed over have no padding, while the image's scan lines may, so only the pixels'
    // own bytes are copied.
    const std::size_t rowBytes = std::size_t(plan.canvasWidth) * (settings.pixelFormat == 0 ? 1 : 3);
    try {
        if (!runInto(plan, settings, scene,
                     [&](int y, const uchar *row) { std::memcpy(pixels.scanLine(y), row, rowBytes); }, afterStrip))
            return std::nullopt;
        return StripImage::fromFormatted(std::move(pixels));
    } catch (const RowsAlreadyWritten &) {
    }
    // Frees the first image before the composer makes its full canvas. The second pass starts
    // over, as fill seeks the first frame again.
    pixels = QImage();
    StripComposer composer(plan, settings);
    if (!fill(composer, plan, settings, scene, afterStrip))
        return std::nullopt;
    return composer.finish();
}

bool StripCapture::runInto(const StripPlan &plan, const LayoutSettings &settings, const CaptureScene &scene,
                           const RowSink &rows, const AfterStrip &afterStrip)
{
    StripComposer composer(plan, settings, rows);
    if (!fill(composer, plan, settings, scene, afterStrip))
        return false;
    composer.finish();
    return true;
}

bool StripCapture::fill(StripComposer &composer, const StripPlan &plan, const LayoutSettings &settings,
                        const CaptureScene &scene, const AfterStrip &afterStrip)
{
    captured_ = 0;
    const FrameSeries series{scene.first, settings.timeLapse, scene.last};
    LabelClock clock(plan.timeStep, series, frameTimes_);

    // Needs a name to live until fill is left, on whichever path; a temporary would withdraw the
    // series at once.
    const ExpectedFrames expected(player_, series);
    player_.seekTo(scene.first);
    int shown = player_.position();
    RowsDone done;
    for (std::int32_t slot = 0; slot < plan.slotCount(); ++slot) {
        lastDest_ = plan.excerptRect(slot);
        copyShownExcerpt(pictures_, composer, plan.sourceRect, lastDest_);
        const IntPoint at = plan.labelPoint(slot);
        const QString text = labels_.text(clock.time(), clock.decimals());
        if (labels_.extent) {
            const IntRect label = labels_.extent(at.x, at.y, plan.labelAngle, text);
            composer.drawLabel(at, plan.labelAngle, text, labels_.paint, label);
            if (slot + 1 < plan.slotCount())
                done.settleBeside(composer, lastDest_, label, plan.excerptRect(slot + 1));
        } else {
            composer.drawLabel(at, plan.labelAngle, text, labels_.paint);
        }
        ++captured_;

        const bool lastSlot = slot + 1 == plan.slotCount();
        // The step comes before afterStrip, so a run abandoned between slots leaves the player
        // already moved on. After the last slot there is no step.
        if (!lastSlot)
            player_.stepBy(settings.timeLapse);
        if (afterStrip && !afterStrip())
            return false;
        if (lastSlot)
            break;
        const int reached = player_.position();
        // A player that cannot go further ends the run where it stands.
        if (reached <= shown || reached > scene.last)
            break;
        clock.advanceTo(reached);
        shown = reached;
    }
    drawScaleBar(composer);
    return true;
}

// In the last excerpt: its rows are the ones a run settles last.
void StripCapture::drawScaleBar(StripComposer &composer) const
{
    // With no strip captured, lastDest_ could still be an earlier run's.
    if (scaleBarPixelsPerMetre_ <= 0 || captured_ == 0)
        return;
    const IntRect excerpt{std::min(lastDest_.left, lastDest_.right), std::min(lastDest_.top, lastDest_.bottom),
                          std::max(lastDest_.left, lastDest_.right), std::max(lastDest_.top, lastDest_.bottom)};
    const std::optional<ScaleBar> bar = roundScaleBar(scaleBarPixelsPerMetre_, excerpt.right - excerpt.left);
    if (!bar)
        return;
    const IntRect box = scaleBarBox(*bar);
    // The box has its corner at the origin, so right and bottom are its width and height.
    if (box.bottom > excerpt.bottom - excerpt.top)
        return;
    const IntRect at{excerpt.right - box.right, excerpt.bottom - box.bottom, excerpt.right, excerpt.bottom};
    composer.drawLabel(
        {at.left, at.top}, 0, bar->text,
        [&](QPainter &painter, int x, int y, int, const QString &) {
            // prepareLabelPainter has set the brush to the box colour, which is read back here.
            strobilo::drawScaleBar(painter, *bar, x, y, painter.brush().color().rgb());
        },
        at);
}

}  // namespace strobilo
