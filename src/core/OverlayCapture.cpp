/*
 * Builds one picture that shows a moving object at several moments on a still background. A first
 * pass steps the player through the series, noting each position and holding a sample of frames,
 * plus whole frames while the memory budget lasts. The sample then yields the background and the
 * threshold, which is why the object cannot be looked for earlier. A second pass takes the frames
 * in the same order, kept or fetched again, finds the object in each and places it. Both passes
 * share positions_, which also stays behind as the record of the run.
 */
#include "core/OverlayCapture.h"

#include "core/BackgroundSample.h"
#include "core/ImageLimits.h"
#include "core/ObjectMask.h"
#include "core/OverlayComposer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace strobilo {

OverlayCapture::OverlayCapture(FrameStepper &player, PictureSource &pictures, LabelDrawing labels)
    : player_(player)
    , pictures_(pictures)
    , labels_(std::move(labels))
{
}

QImage OverlayCapture::captureExcerpt(const IntRect &sourceRect)
{
    // As a strip copies its excerpts: the source's first corner onto the
    // excerpt's first corner (reversed corners mirror it), black where the
    // source shows nothing; straight into the frames' 3-byte format.
    const IntRect ordered{std::min(sourceRect.left, sourceRect.right), std::min(sourceRect.top, sourceRect.bottom),
                          std::max(sourceRect.left, sourceRect.right), std::max(sourceRect.top, sourceRect.bottom)};
    const ShownRegion shown = pictures_.shownRegion(ordered);
    // The rows are read as QRgb below, which needs four bytes per pixel in this layout.
    const QImage picture = shown.picture.format() == QImage::Format_RGB32
        ? shown.picture
        : shown.picture.convertToFormat(QImage::Format_RGB32);
    const QSize size(ordered.right - ordered.left, ordered.bottom - ordered.top);
    QImage excerpt = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    const bool mirroredX = sourceRect.right < sourceRect.left;
    const bool mirroredY = sourceRect.bottom < sourceRect.top;
    for (int j = 0; j < size.height(); ++j) {
        // The excluded side comes first when mirrored, hence the - 1: top 10 and bottom 4 read
        // rows 9 down to 4. Subtracting the origin turns source rows into rows of the delivered
        // picture.
        const int sy = (mirroredY ? sourceRect.top - 1 - j : sourceRect.top + j) - shown.origin.y;
        uchar *out = excerpt.scanLine(j);
        if (sy < 0 || sy >= picture.height()) {
            std::fill_n(out, 3 * size.width(), 0);
            continue;
        }
        const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(sy));
        for (int i = 0; i < size.width(); ++i) {
            const int sx = (mirroredX ? sourceRect.left - 1 - i : sourceRect.left + i) - shown.origin.x;
            const QRgb c = sx >= 0 && sx < picture.width() ? in[sx] : 0;
            out[3 * i] = static_cast<uchar>(qRed(c));
            out[3 * i + 1] = static_cast<uchar>(qGreen(c));
            out[3 * i + 2] = static_cast<uchar>(qBlue(c));
        }
    }
    return excerpt;
}

QImage OverlayCapture::fetchAgain(std::size_t index, const IntRect &sourceRect)
{
    // The frame the player really stood on in the first pass, so both passes see the same picture.
    const int wanted = positions_[index].frame;
    // Step on from the frame fetched just before, as the first pass did;
    // seek when that does not land on the frame.
    if (fetchedAgain_ > 0 && player_.position() < wanted)
        player_.stepBy(wanted - player_.position());
    if (player_.position() != wanted)
        player_.seekTo(wanted);
    ++fetchedAgain_;
    return captureExcerpt(sourceRect);
}

std::optional<StripImage> OverlayCapture::run(const OverlaySettings &settings, const CaptureScene &scene,
                                              const OverlayProgress &progress)
{
    positions_.clear();
    fetchedAgain_ = 0;
    const IntRect &source = settings.SourceRect;
    const std::int64_t width = std::abs(std::int64_t(source.right) - source.left);
    const std::int64_t height = std::abs(std::int64_t(source.bottom) - source.top);
    // Comes before any size is multiplied or allocated; the sides are 64-bit because the
    // difference of two 32-bit corners can overflow.
    ensureImageCanBeCreated(width, height);
    if (settings.TimeLapse < 1)
        throw std::invalid_argument("time lapse must be at least 1");

    // The highest number of frames: 10 to 50 with a time lapse of 20 gives 40 / 20 + 1 = 3. Fewer
    // are captured if the player stops early.
    const int count = (scene.last - scene.first) / settings.TimeLapse + 1;
    const std::vector<int> sampled = BackgroundSample::sampledIndices(count);
    const std::int64_t frameBytes = 3 * width * height;
    // The sample is held in any case; whole frames are kept while they fit
    // beside it.
    std::int64_t heldBytes = std::int64_t(sampled.size()) * frameBytes;
    bool keeping = true;
    std::vector<QImage> kept;
    BackgroundSample sample;
    const auto cancelled = [&] { return progress.cancelled && progress.cancelled(); };
    const auto report = [&](int done, int total) {
        if (progress.report)
            progress.report(done, total);
    };

    StampClock clock(settings.StampStep);
    const ExpectedFrames expected(player_, FrameSeries{scene.first, settings.TimeLapse, scene.last});
    player_.seekTo(scene.first);
    int shown = player_.position();
    for (int index = 0; index < count; ++index) {
        QImage frame = captureExcerpt(source);
        positions_.push_back({shown, clock.time(), false, {}});
        const bool inSample = std::binary_search(sampled.begin(), sampled.end(), index);
        if (inSample)
            sample.add(frame);
        // Sampled frames are already counted in heldBytes. Once keeping turns false it stays so,
        // which makes kept an unbroken run from index 0, as the second pass relies on. With frames
        // of 100 bytes, five sampled and a budget of 800, three unsampled frames are kept.
        if (keeping && !inSample) {
            keeping = heldBytes + frameBytes <= frameBudget_;
            if (keeping)
                heldBytes += frameBytes;
        }
        if (keeping)
            kept.push_back(std::move(frame));
        // The first pass is half of the work. If it ends early, the total shrinks to twice the
        // frames captured: 6 of 10 frames reports 6 of 20, then 7 of 12.
        report(index + 1, 2 * count);
        if (cancelled())
            return std::nullopt;
        if (index + 1 == count)
            break;
        player_.stepBy(settings.TimeLapse);
        clock.advance();
        const int reached = player_.position();
        // A player that cannot go further ends the capture where it stands.
        if (reached <= shown || reached > scene.last)
            break;
        shown = reached;
    }

    const QImage background = sample.median();
    threshold_ = settings.Threshold > 0 ? settings.Threshold : automaticThreshold(sample.frames(), background);
    // The threshold was the last use of the sample, so its frames are let go before composing
    // starts.
    sample = BackgroundSample();

    const int captured = static_cast<int>(positions_.size());
    OverlayComposer composer(background);
    ObjectFinder finder(background, threshold_);
    for (std::size_t index = 0; index < positions_.size(); ++index) {
        // Each kept frame is taken out of the list, so that memory is given back as the pass goes
        // on.
        const QImage frame = index < kept.size() ? std::exchange(kept[index], QImage()) : fetchAgain(index, source);
        const ObjectMask &mask = finder.find(frame);
        OverlayPosition &position = positions_[index];
        position.found = !mask.empty();
        // Counted from the excerpt's corner, and (0, 0) when nothing was found, so found has to be
        // read first.
        position.centre = mask.centre();
        composer.place(frame, mask, labels_.text(position.seconds));
        report(captured + static_cast<int>(index) + 1, 2 * captured);
        if (cancelled())
            return std::nullopt;
    }
    // Done after the last frame is placed, when every position of the object is known to the
    // composer.
    if (settings.TimeMarks)
        composer.markTimes(labels_, colorFromBgr(settings.BackColor));
    return composer.finish(settings.PixelFormat);
}

}  // namespace strobilo
