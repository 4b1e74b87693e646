#include "core/overlay/OverlayCapture.h"

#include "core/overlay/BackgroundSample.h"
#include "core/image/ImageLimits.h"
#include "core/overlay/ObjectMask.h"
#include "core/overlay/OverlayComposer.h"

#include <sys/mman.h>

#include <algorithm>
#include <future>
#include <cstdlib>
#include <utility>

namespace strobilo {

OverlayCapture::OverlayCapture(FrameStepper &player, PictureSource &pictures, LabelDrawing labels)
    : player_(player)
    , pictures_(pictures)
    , labels_(std::move(labels))
{
}

namespace {

// Frames held between the passes, one below the other in a single block,
// which lies in huge pages where the system offers them: taking hundreds of
// megabytes page by page cost more than finding the objects in them.
class FrameShelf {
public:
    FrameShelf(QSize frameSize, std::int64_t places)
        : frameSize_(frameSize)
        , block_(places > 0 ? newLargeImage(QSize(frameSize.width(), int(frameSize.height() * places)),
                                            QImage::Format_RGB888)
                            : QImage())
        , places_(places)
    {
    }

    bool full() const { return used_ == places_; }
    // The next free place, as an image of the frame size.
    QImage take()
    {
        if (full())
            throw std::logic_error("no place left on the frame shelf");
        uchar *first = block_.scanLine(int(used_++ * frameSize_.height()));
        return QImage(first, frameSize_.width(), frameSize_.height(), block_.bytesPerLine(), QImage::Format_RGB888);
    }

    // Gives a frame's memory back to the system; its place stays taken.
    // Only whole huge pages go: splitting one slows reading its neighbours
    // more than the memory is worth.
    void giveBack(QImage &frame)
    {
        constexpr auto pageSize = static_cast<std::uintptr_t>(HugePageBytes);
        const auto begin = reinterpret_cast<std::uintptr_t>(frame.constBits());
        const auto end = begin + static_cast<std::uintptr_t>(frame.sizeInBytes());
        const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
        const std::uintptr_t last = end / pageSize * pageSize;
        frame = QImage();
        if (first < last)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
    }

private:
    QSize frameSize_;
    QImage block_;
    std::int64_t places_;
    std::int64_t used_ = 0;
};

}  // namespace

void OverlayCapture::captureExcerpt(const IntRect &sourceRect, QImage &into)
{
    // As a strip copies its excerpts: the source's first corner onto the
    // excerpt's first corner (reversed corners mirror it), black where the
    // source shows nothing; straight into the frames' 3-byte format.
    const IntRect ordered{std::min(sourceRect.left, sourceRect.right), std::min(sourceRect.top, sourceRect.bottom),
                          std::max(sourceRect.left, sourceRect.right), std::max(sourceRect.top, sourceRect.bottom)};
    const ShownRegion shown = pictures_.shownRegion(ordered);
    const QImage picture = shown.picture.format() == QImage::Format_RGB32
        ? shown.picture
        : shown.picture.convertToFormat(QImage::Format_RGB32);
    const QSize size(ordered.right - ordered.left, ordered.bottom - ordered.top);
    if (into.size() != size || into.format() != QImage::Format_RGB888)
        into = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    const bool mirroredX = sourceRect.right < sourceRect.left;
    const bool mirroredY = sourceRect.bottom < sourceRect.top;
    const int width = size.width();
    const int pictureWidth = picture.width();
    // Source column of excerpt column i: first + i, or first - i mirrored;
    // columns [inFirst, inEnd) lie inside the picture.
    const int first = (mirroredX ? sourceRect.left - 1 : sourceRect.left) - shown.origin.x;
    const int inFirst = std::clamp(mirroredX ? first - pictureWidth + 1 : -first, 0, width);
    const int inEnd = std::clamp(mirroredX ? first + 1 : pictureWidth - first, inFirst, width);
    const int step = mirroredX ? -1 : 1;
    for (int j = 0; j < size.height(); ++j) {
        const int sy = (mirroredY ? sourceRect.top - 1 - j : sourceRect.top + j) - shown.origin.y;
        uchar *out = into.scanLine(j);
        if (sy < 0 || sy >= picture.height()) {
            std::fill_n(out, 3 * width, 0);
            continue;
        }
        std::fill_n(out, 3 * inFirst, 0);
        std::fill_n(out + 3 * inEnd, 3 * (width - inEnd), 0);
        const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(sy));
        for (int i = inFirst; i < inEnd; ++i) {
            const QRgb c = in[first + step * i];
            out[3 * i] = static_cast<uchar>(qRed(c));
            out[3 * i + 1] = static_cast<uchar>(qGreen(c));
            out[3 * i + 2] = static_cast<uchar>(qBlue(c));
        }
    }
}

void OverlayCapture::fetchAgain(std::size_t index, const IntRect &sourceRect, QImage &into)
{
    const int wanted = positions_[index].frame;
    // Step on from the frame fetched just before, as the first pass did;
    // seek when that does not land on the frame.
    if (fetchedAgain_ > 0 && player_.position() < wanted)
        player_.stepBy(wanted - player_.position());
    if (player_.position() != wanted)
        player_.seekTo(wanted);
    ++fetchedAgain_;
    captureExcerpt(sourceRect, into);
}

std::optional<StripImage> OverlayCapture::run(const OverlaySettings &settings, const CaptureScene &scene,
                                              const OverlayProgress &progress, const FrameObject &alsoTell)
{
    std::optional<OverlayComposer> composer;
    const bool finished = passes(
        settings, scene, progress, [&](const QImage &background) { composer.emplace(background); },
        [&](const OverlayPosition &position, const QImage &frame, const QImage &background, const ObjectMask &object) {
            composer->place(frame, object, labels_.text(position.seconds, position.decimals));
            if (alsoTell)
                alsoTell(position, frame, background, object);
        });
    if (!finished)
        return std::nullopt;
    if (settings.timeMarks)
        composer->markTimes(labels_, colorFromBgr(settings.backColor));
    return composer->finish(settings.pixelFormat);
}

bool OverlayCapture::findObjects(const OverlaySettings &settings, const CaptureScene &scene,
                                 const OverlayProgress &progress, const FrameObject &tell)
{
    return passes(settings, scene, progress, {}, tell);
}

bool OverlayCapture::passes(const OverlaySettings &settings, const CaptureScene &scene, const OverlayProgress &progress,
                            const std::function<void(const QImage &background)> &toldBackground,
                            const FrameObject &tell)
{
    positions_.clear();
    fetchedAgain_ = 0;
    const IntRect &source = settings.sourceRect;
    const std::int64_t width = std::abs(std::int64_t(source.right) - source.left);
    const std::int64_t height = std::abs(std::int64_t(source.bottom) - source.top);
    ensureImageCanBeCreated(width, height);
    if (settings.timeLapse < 1)
        throw std::invalid_argument("time lapse must be at least 1");

    const int count = (scene.last - scene.first) / settings.timeLapse + 1;
    const std::vector<int> sampled = BackgroundSample::sampledIndices(count);
    const std::int64_t frameBytes = 3 * width * height;
    // The sample is held in any case; whole frames are kept while they fit
    // beside it.
    const std::int64_t sampleBytes = std::int64_t(sampled.size()) * frameBytes;
    const std::int64_t keptCount = std::min<std::int64_t>(count - std::int64_t(sampled.size()),
                                                          std::max<std::int64_t>(0, frameBudget_ - sampleBytes) / frameBytes);
    std::optional<FrameShelf> shelf(std::in_place, QSize(int(width), int(height)),
                                    std::int64_t(sampled.size()) + keptCount);
    bool keeping = true;
    std::int64_t keptOutsideSample = 0;
    std::vector<QImage> kept;
    // Frames neither kept nor in the sample pass through one image.
    QImage passing;
    BackgroundSample sample;
    const auto cancelled = [&] { return progress.cancelled && progress.cancelled(); };
    const auto report = [&](int done, int total) {
        if (progress.report)
            progress.report(done, total);
    };

    const FrameSeries series{scene.first, settings.timeLapse, scene.last};
    LabelClock clock(settings.timeStep, series, settings.frameTimes);
    const ExpectedFrames expected(player_, series);
    player_.seekTo(scene.first);
    int shown = player_.position();
    for (int index = 0; index < count; ++index) {
        const bool inSample = std::binary_search(sampled.begin(), sampled.end(), index);
        if (keeping && !inSample) {
            keeping = keptOutsideSample < keptCount;
            keptOutsideSample += keeping ? 1 : 0;
        }
        QImage frame = inSample || keeping ? shelf->take() : std::exchange(passing, QImage());
        captureExcerpt(source, frame);
        positions_.push_back({shown, clock.time(), clock.decimals(), false, {}});
        if (inSample)
            sample.add(frame);
        if (keeping)
            kept.push_back(frame);
        else if (!inSample)
            passing = std::move(frame);
        report(index + 1, 2 * count);
        if (cancelled())
            return false;
        if (index + 1 == count)
            break;
        player_.stepBy(settings.timeLapse);
        const int reached = player_.position();
        // A player that cannot go further ends the capture where it stands.
        if (reached <= shown || reached > scene.last)
            break;
        clock.advanceTo(reached);
        shown = reached;
    }

    const QImage background = sample.median();
    threshold_ = settings.threshold > 0 ? settings.threshold : automaticThreshold(sample.frames(), background);
    // Sample frames beyond those kept are done with.
    std::vector<QImage> sampleFrames = sample.frames();
    sample = BackgroundSample();
    for (std::size_t i = 0; i < sampleFrames.size(); ++i)
        if (std::size_t(sampled[i]) >= kept.size())
            shelf->giveBack(sampleFrames[i]);
    sampleFrames.clear();

    const int captured = static_cast<int>(positions_.size());
    if (toldBackground)
        toldBackground(background);
    // Two frames at a time, their objects found side by side on two cores;
    // they are placed in order. Frames taken again from the player come
    // into one image of each pair.
    ObjectFinder finders[2] = {ObjectFinder(background, threshold_), ObjectFinder(background, threshold_)};
    QImage fetched[2] = {std::move(passing), QImage()};
    const auto frameAt = [&](std::size_t index, int slot) {
        if (index < kept.size())
            return std::exchange(kept[index], QImage());
        fetchAgain(index, source, fetched[slot]);
        return fetched[slot];
    };
    for (std::size_t first = 0; first < positions_.size(); first += 2) {
        const std::size_t count = std::min<std::size_t>(2, positions_.size() - first);
        QImage frames[2];
        for (std::size_t i = 0; i < count; ++i)
            frames[i] = frameAt(first + i, int(i));
        std::future<const ObjectMask *> second;
        if (count == 2)
            second = std::async(std::launch::async, [&] { return &finders[1].find(frames[1]); });
        const ObjectMask *masks[2] = {&finders[0].find(frames[0]), nullptr};
        if (count == 2)
            masks[1] = second.get();
        for (std::size_t i = 0; i < count; ++i) {
            OverlayPosition &position = positions_[first + i];
            position.found = !masks[i]->empty();
            position.centre = masks[i]->centre();
            tell(position, frames[i], background, *masks[i]);
            report(captured + static_cast<int>(first + i) + 1, 2 * captured);
        }
        if (cancelled())
            return false;
    }
    return true;
}

}  // namespace strobilo
