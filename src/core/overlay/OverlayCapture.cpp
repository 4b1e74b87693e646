#include "core/overlay/OverlayCapture.h"

#include "core/RowBands.h"
#include "core/overlay/BackgroundSample.h"
#include "core/overlay/FrameStore.h"
#include "core/overlay/HeldFrames.h"
#include "core/overlay/WorkingSpaceShort.h"
#include "core/image/HalftonePalette.h"
#include "core/image/ImageLimits.h"
#include "core/overlay/ObjectCentre.h"
#include "core/overlay/ObjectMask.h"
#include "core/overlay/OverlayComposer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace strobilo {

OverlayCapture::OverlayCapture(FrameStepper &player, PictureSource &pictures, LabelDrawing labels)
    : player_(player)
    , pictures_(pictures)
    , labels_(std::move(labels))
{
}

namespace {

// The background sample's rows are worked through in bands of at most
// these many bytes when its frames lie in the file.
constexpr std::int64_t MostBandBytes = std::int64_t(8) << 20;

// What the cores finding objects side by side may hold besides the
// frames: each a band of rows and what its holding works with, some 4 MB
// at 4K (where a 3840 x 2160 film took 0.94 of the time with 15 cores
// that it took with 8), under 2 MB at 1080p.
constexpr std::int64_t MostFindingBytes = std::int64_t(64) << 20;

// The background's sample is worked through after the player has let go
// of what it keeps for decoding, so it may take more cores than finding,
// every core the machine offers at 1080p: besides the bands, each holds
// what its holding works with.
constexpr std::int64_t MostSamplingBytes = std::int64_t(32) << 20;

int coresForSampling(std::int64_t holdingBytes)
{
    return int(std::clamp<std::int64_t>(MostSamplingBytes / std::max<std::int64_t>(holdingBytes, 1), 1,
                                        RowBands::offeredCores()));
}

// About the bytes a core finding objects in an excerpt of this width
// holds: a band of rows and what its holding works with; its finder's rows
// are few.
std::int64_t findingBytesPerCore(std::int64_t width, std::int64_t holdingBytes)
{
    return (3 * width + 3) / 4 * 4 * MostBandRows + holdingBytes;
}

// As many cores as the machine offers and the excerpt has bands for, while
// what they hold fits MostFindingBytes.
int coresForFinding(std::int64_t width, std::int64_t height, std::int64_t holdingBytes)
{
    const std::int64_t fit = MostFindingBytes / findingBytesPerCore(width, holdingBytes);
    return int(std::clamp<std::int64_t>(fit, 1, coresForBands(int(height), RowBands::offeredCores())));
}

// Adds twins of the first holding until there are count; false when one
// cannot hold frames as the first does.
bool twinUpTo(Holdings &held, int count)
{
    while (int(held.size()) < count) {
        std::unique_ptr<HeldFrames> twin = held.front()->twin();
        if (!twin)
            return false;
        held.push_back(std::move(twin));
    }
    return true;
}

// work(part) for parts [0, parts) side by side, the results in order.
template <typename Work>
auto resultsSideBySide(int parts, const Work &work)
{
    std::vector<decltype(work(0))> results(static_cast<std::size_t>(parts));
    runSideBySide(parts, [&](int part) { results[static_cast<std::size_t>(part)] = work(part); });
    return results;
}

// The distances of the frames from the background added to noise, the
// frames shared out between the cores.
void addNoise(NoiseLevel &noise, const std::vector<QImage> &frames, const QImage &background, int cores)
{
    const int parts = std::clamp(int(frames.size()), 1, cores);
    for (const NoiseLevel &part : resultsSideBySide(parts, [&](int part) {
             NoiseLevel gathered;
             for (std::size_t i = std::size_t(part); i < frames.size(); i += std::size_t(parts))
                 gathered.add(frames[i], background);
             return gathered;
         }))
        noise.add(part);
}

// The still background: per pixel the median of the sampled frames
// (indices into the store). Frames not at hand as they are held are read a
// band of rows at a time, the bands shared out between the cores, each
// with a holding of its own. Gathers the sample's noise on the way when
// asked to.
QImage stillBackground(const FrameStore &store, const Holdings &held, QSize size,
                       const std::vector<std::int64_t> &sampled, std::int64_t bandBytes, NoiseLevel *noise)
{
    const int cores = int(held.size());
    const auto sampleOf = [&](HeldFrames &holding, int top, int rows, std::vector<QImage> &bands) {
        BackgroundSample sample;
        for (std::size_t i = 0; i < sampled.size(); ++i)
            sample.add(holding.excerpt(store, sampled[i], top, rows, bands[i]));
        return sample;
    };
    if (held[0]->viewsHeldRecords() && sampled.back() < store.inMemory()) {
        std::vector<QImage> frames(sampled.size());
        const BackgroundSample sample = sampleOf(*held[0], 0, size.height(), frames);
        QImage median = sample.median(cores);
        if (noise)
            addNoise(*noise, sample.frames(), median, cores);
        return median;
    }
    // The cores' bands share the bytes.
    const std::int64_t sampleRowBytes = std::int64_t(sampled.size()) * ((3 * size.width() + 3) / 4 * 4);
    const int bandRows = int(std::clamp<std::int64_t>(bandBytes / cores / sampleRowBytes, 1, size.height()));
    QImage background = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    const auto medians = [&](int part) {
        NoiseLevel partNoise;
        std::vector<QImage> bands(sampled.size());
        for (int top = part * bandRows; top < size.height(); top += cores * bandRows) {
            const int rows = std::min(bandRows, size.height() - top);
            const BackgroundSample sample = sampleOf(*held[part], top, rows, bands);
            // The cores each have their bands.
            const QImage median = sample.median(1);
            if (noise)
                for (const QImage &frame : sample.frames())
                    partNoise.add(frame, median);
            for (int y = 0; y < rows; ++y)
                std::copy_n(median.constScanLine(y), 3 * size.width(), background.scanLine(top + y));
        }
        return partNoise;
    };
    for (const NoiseLevel &part : resultsSideBySide(cores, medians))
        if (noise)
            noise->add(part);
    return background;
}

// About the bytes of memory a run over an excerpt of width x height needs
// besides the frames held in memory: the frames on their way to the file,
// the background and its sample's bands, the frames found ahead of the one
// placed, whole, with their masks, the finding cores' bands, and the
// composer's picture and weights (about 13 bytes a pixel); records taken as
// RGB, the larger kind.
std::int64_t workingBytes(std::int64_t width, std::int64_t height)
{
    const std::int64_t pixels = width * height;
    const std::int64_t record = 3 * pixels;
    return std::int64_t(FrameStore::BuffersToTheFile) * record + MostBandBytes + 2 * 4 * pixels
        + coresForFinding(width, height, 0) * findingBytesPerCore(width, 0) + 13 * pixels;
}

}  // namespace

void OverlayCapture::captureExcerpt(const IntRect &sourceRect, QImage &into)
{
    const IntRect region = ordered(sourceRect);
    const QSize size(region.right - region.left, region.bottom - region.top);
    if (into.size() != size || into.format() != QImage::Format_RGB888)
        into = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    copyExcerpt(pictures_.shownRegion(region), sourceRect, 0, into);
}

std::optional<StripImage> OverlayCapture::run(const OverlaySettings &settings, const CaptureScene &scene,
                                              const OverlayProgress &progress, const FrameObject &alsoTell)
{
    // The labels' font loads while the objects are found: its few
    // megabytes would add to the capture's, the run's most.
    std::future<void> labelsReady;
    std::optional<OverlayComposer> composer;
    std::vector<QPointF> crosses;
    // The picture is set up (some 15 MB at 1080p) while the first objects
    // are found; each core that places waits for it on a copy of its own.
    std::shared_future<void> composing;
    const auto composed = [&] {
        if (composing.valid())
            std::shared_future<void>(composing).get();
    };
    // The palette of an 8-bit picture learns the background's colours while
    // the objects are found: most of the picture keeps them, and learning
    // them at the end would keep the run waiting.
    std::future<void> learning;
    const auto background = [&](const QImage &still) {
        if (labels_.prepare)
            labelsReady = std::async(std::launch::async, labels_.prepare);
        composing = std::async(std::launch::async, [&composer, still] { composer.emplace(still); }).share();
        if (settings.pixelFormat == 0)
            learning = std::async(std::launch::async,
                                  [still] { HalftonePalette::instance().learnColoursOf(still); });
    };
    SecondPass second;
    second.background = background;
    second.place = [&](const QImage &rows, int firstRow, const ObjectMask &object, int top, int bottom, int left,
                       int right) {
        composed();
        composer->placeRows(rows, firstRow, object, top, bottom, left, right);
    };
    second.tell = [&](const OverlayPosition &position, const QImage &frame, const QImage &background,
                      const ObjectMask &object) {
        composed();
        composer->markObject(object, labels_.text(position.seconds, position.decimals));
        if (settings.positionCrosses)
            if (const std::optional<QPointF> centre = objectCentre(frame, background, object))
                crosses.push_back(*centre);
        if (alsoTell)
            alsoTell(position, frame, background, object);
    };
    second.wholeFrames = settings.positionCrosses || bool(alsoTell);
    const bool finished = passes(settings, scene, progress, second);
    composed();
    if (learning.valid())
        learning.get();
    if (labelsReady.valid())
        labelsReady.get();
    if (!finished)
        return std::nullopt;
    if (const std::optional<ScaleBar> bar =
            roundScaleBar(settings.scaleBarPixelsPerMetre, composer->picture().width()))
        composer->drawScaleBar(*bar, colorFromBgr(settings.backColor));
    if (settings.timeMarks)
        composer->markTimes(labels_, colorFromBgr(settings.backColor));
    composer->drawCrosses(crosses);
    return composer->finish(settings.pixelFormat);
}

StillGround OverlayCapture::stillGround(const OverlaySettings &settings, const CaptureScene &scene)
{
    if (settings.timeLapse < 1)
        throw std::invalid_argument("time lapse must be at least 1");
    const int count = (scene.last - scene.first) / settings.timeLapse + 1;
    BackgroundSample sample;
    for (const int index : BackgroundSample::sampledIndices(count)) {
        player_.seekTo(scene.first + index * settings.timeLapse);
        sample.add(currentExcerpt(settings.sourceRect));
    }
    StillGround ground{sample.median(), 0};
    NoiseLevel noise;
    addNoise(noise, sample.frames(), ground.background, RowBands::offeredCores());
    ground.automaticThreshold = noise.threshold();
    return ground;
}

QImage OverlayCapture::currentExcerpt(const IntRect &sourceRect)
{
    QImage excerpt;
    captureExcerpt(sourceRect, excerpt);
    return excerpt;
}

bool OverlayCapture::findObjects(const OverlaySettings &settings, const CaptureScene &scene,
                                 const OverlayProgress &progress, const FrameObject &tell)
{
    return passes(settings, scene, progress, SecondPass{{}, {}, tell, true});
}

bool OverlayCapture::passes(const OverlaySettings &settings, const CaptureScene &scene, const OverlayProgress &progress,
                            const SecondPass &second)
{
    if (lettingGo_.valid())
        lettingGo_.get();
    positions_.clear();
    framesInFile_ = 0;
    const IntRect &source = settings.sourceRect;
    const std::int64_t width = std::abs(std::int64_t(source.right) - source.left);
    const std::int64_t height = std::abs(std::int64_t(source.bottom) - source.top);
    ensureImageCanBeCreated(width, height);
    if (settings.timeLapse < 1)
        throw std::invalid_argument("time lapse must be at least 1");
    try {
        return capture(settings, scene, progress, second);
    } catch (const std::bad_alloc &) {
        throw WorkingSpaceShort(WorkingSpaceShort::Place::Memory, frameBudget_ + workingBytes(width, height));
    } catch (const ImageTooLarge &error) {
        if (error.reason() != ImageTooLarge::Reason::OutOfMemory)
            throw;
        throw WorkingSpaceShort(WorkingSpaceShort::Place::Memory, frameBudget_ + workingBytes(width, height));
    }
}

bool OverlayCapture::capture(const OverlaySettings &settings, const CaptureScene &scene, const OverlayProgress &progress,
                             const SecondPass &second)
{
    // Frames are held as the film stores them where the source can keep
    // them so (4:2:0 takes half the bytes of RGB), as RGB excerpts
    // otherwise; a film whose pictures change their kind midway is
    // captured again as RGB.
    // Each core that finds objects has a holding of its own.
    const IntRect region = ordered(settings.sourceRect);
    // Empty when a twin cannot hold frames as the first does.
    const auto holdingsLike = [&](std::unique_ptr<HeldFrames> first) {
        Holdings held;
        const int cores =
            coresForFinding(region.right - region.left, region.bottom - region.top, first->bytesAtWork());
        held.push_back(std::move(first));
        return twinUpTo(held, cores) ? std::move(held) : Holdings();
    };
    if (std::unique_ptr<HeldFrames> kept = KeptFrames::make(pictures_, settings.sourceRect)) {
        Holdings held = holdingsLike(std::move(kept));
        if (!held.empty())
            if (const std::optional<bool> finished = captureHeld(held, settings, scene, progress, second))
                return *finished;
    }
    Holdings held = holdingsLike(std::make_unique<ExcerptFrames>(pictures_, settings.sourceRect));
    return *captureHeld(held, settings, scene, progress, second);
}

std::optional<bool> OverlayCapture::captureHeld(Holdings &held, const OverlaySettings &settings,
                                                const CaptureScene &scene, const OverlayProgress &progress,
                                                const SecondPass &second)
{
    positions_.clear();
    const IntRect &source = settings.sourceRect;
    const QSize size(std::abs(source.right - source.left), std::abs(source.bottom - source.top));
    const int count = (scene.last - scene.first) / settings.timeLapse + 1;
    // Every frame is captured once and kept, in memory while the budget
    // lasts, then in the store's file.
    auto store = std::make_unique<FrameStore>(held[0]->recordBytes(), count, frameBudget_);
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
        if (!held[0]->capture(store->placeFor(index)))
            return std::nullopt;
        store->keep(index);
        positions_.push_back({shown, clock.time(), clock.decimals(), false, {}});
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
    // The rest works on the frames held: what the player keeps for decoding
    // (at 1080p on many cores, more than the frames' own working memory)
    // would only add to it. Letting it go takes a while, as long as the
    // last frames take on their way to the file.
    player_.releaseDecodingMemory();
    store->finishWriting();
    const int captured = static_cast<int>(positions_.size());
    framesInFile_ = std::max(0, captured - int(store->inMemory()));

    // The sample spreads over the frames planned; a run ended early has those of them it reached.
    std::vector<std::int64_t> sampled;
    for (const int index : BackgroundSample::sampledIndices(count))
        if (index < captured)
            sampled.push_back(index);
    NoiseLevel noise;
    // Holdings lent to the sample as far as twins can be had.
    const std::size_t finding = held.size();
    twinUpTo(held, coresForSampling(held[0]->bytesAtWork()));
    const QImage background = stillBackground(*store, held, size, sampled, std::min(frameBudget_, MostBandBytes),
                                              settings.threshold > 0 ? nullptr : &noise);
    held.resize(finding);
    threshold_ = settings.threshold > 0 ? settings.threshold : noise.threshold();
    if (second.background)
        second.background(background);

    // Objects are found on the holdings' cores, a band of each frame on
    // each, and told in order.
    std::vector<ObjectFinder> finders;
    for (std::size_t i = 0; i < held.size(); ++i)
        finders.emplace_back(background, threshold_);
    const auto rowsOf = [&](int core, int index, int top, int rows, QImage &into) {
        return held[std::size_t(core)]->excerpt(*store, index, top, rows, into);
    };
    const auto told = [&](int index, const QImage &frame, const ObjectMask &object) {
        OverlayPosition &position = positions_[std::size_t(index)];
        position.found = !object.empty();
        position.centre = object.centre();
        second.tell(position, frame, background, object);
        report(captured + index + 1, 2 * captured);
        return !cancelled();
    };
    const bool finished = findObjectsInBands(captured, size, finders, rowsOf, second.place, second.wholeFrames, told);
    // Freeing the files' pages takes the system a while (about 0.03 s for
    // 150 frames of 1080p), and the finders' and holdings' memory a few
    // milliseconds more; it goes on beside the rest of the run.
    lettingGo_ = std::async(std::launch::async,
                            [gone = std::move(store), finders = std::move(finders), held = std::move(held)]() mutable {
                                finders.clear();
                                held.clear();
                                gone.reset();
                            });
    return finished;
}

}  // namespace strobilo
