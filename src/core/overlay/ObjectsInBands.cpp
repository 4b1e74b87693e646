#include "core/overlay/ObjectsInBands.h"

#include "core/image/ImageLimits.h"

#include <QScopeGuard>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace strobilo {

namespace {

// Fewer rows a band would be mostly reach.
constexpr int LeastBandRows = 32;
// Bands a core takes where the rows allow, far apart: where the objects
// crowd into some rows, more cores share them.
constexpr int BandsACore = 2;
constexpr int MostRowsABand = MostBandRows - 2 * ObjectFinder::BandReach;

// What the frames found ahead of the one told may hold: each its mask, and
// its whole frame where that is told.
constexpr std::int64_t MostAheadBytes = std::int64_t(48) << 20;
constexpr int MostAhead = 4;

struct Band {
    int top, bottom;
};

// BandsACore a core, or more where those would be too tall.
std::vector<Band> bandsOf(int height, int cores)
{
    int count = std::clamp(height / LeastBandRows, 1, std::max(cores, 1) * BandsACore);
    while ((height + count - 1) / count > MostRowsABand)
        count += cores;
    std::vector<Band> bands;
    for (int b = 0; b < count; ++b)
        bands.push_back({int(std::int64_t(height) * b / count), int(std::int64_t(height) * (b + 1) / count)});
    return bands;
}

int framesAhead(QSize size, bool wholeFrames)
{
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    const std::int64_t bytes = pixels * (wholeFrames ? 4 : 1);
    return int(std::clamp<std::int64_t>(MostAheadBytes / std::max<std::int64_t>(bytes, 1), 2, MostAhead));
}

// A frame found ahead of the one told, or on its way.
struct Slot {
    ObjectMask mask;
    std::vector<FoundBand> bands;
    int bandsLeft = 0;
    QImage frame;
    // frame's pixels, written by several cores at once.
    uchar *frameBits = nullptr;
};

}  // namespace

int coresForBands(int height, int cores)
{
    return std::clamp(height / LeastBandRows, 1, std::max(cores, 1));
}

bool findObjectsInBands(int count, QSize size, std::vector<ObjectFinder> &finders, const BandRowsOf &rowsOf,
                        const BandPlacing &place, bool wholeFrames, const ObjectTold &told)
{
    if (finders.empty())
        throw std::invalid_argument("objects are found on one core at least");
    const std::vector<Band> bands = bandsOf(size.height(), int(finders.size()));
    const int cores = coresForBands(size.height(), int(finders.size()));
    std::vector<Slot> frames(static_cast<std::size_t>(framesAhead(size, wholeFrames)));
    const int ahead = int(frames.size());
    const auto ready = [&](Slot &slot) {
        slot.bandsLeft = int(bands.size());
        // A frame told may still be looked at by whoever it was told.
        if (wholeFrames && !slot.frame.isDetached()) {
            slot.frame = requireAllocated(QImage(size, QImage::Format_RGB888), size);
            slot.frameBits = slot.frame.bits();
        }
    };
    for (Slot &slot : frames) {
        finders.front().prepare(slot.mask);
        slot.bands.resize(bands.size());
        ready(slot);
    }

    std::mutex guard;
    // The calling thread waits for frames found, the cores for frames told.
    std::condition_variable foundOne, toldOne;
    int toldCount = 0;
    bool stop = false;
    std::exception_ptr failure;
    // A band's rows with their reach.
    const auto firstOf = [&](const Band &band) { return std::max(0, band.top - ObjectFinder::BandReach); };
    const auto endOf = [&](const Band &band) { return std::min(size.height(), band.bottom + ObjectFinder::BandReach); };
    // rows: the core's own, of its tallest band's rows.
    const auto findBand = [&](int core, int index, std::size_t b, QImage &rows) {
        Slot &slot = frames[std::size_t(index % ahead)];
        const Band &band = bands[b];
        FoundBand &found = slot.bands[b];
        const int first = firstOf(band);
        QImage into(rows.bits(), size.width(), endOf(band) - first, rows.bytesPerLine(), QImage::Format_RGB888);
        const QImage made = rowsOf(core, index, first, into.height(), into);
        finders[std::size_t(core)].findBand(made, first, slot.mask, band.top, band.bottom, found);
        if (place && !found.empty())
            place(made, first, slot.mask, band.top, band.bottom, found.left(), found.right());
        if (wholeFrames)
            for (int y = band.top; y < band.bottom; ++y)
                std::memcpy(slot.frameBits + y * slot.frame.bytesPerLine(), made.constScanLine(y - first),
                            std::size_t(3 * size.width()));
        const std::lock_guard lock(guard);
        if (--slot.bandsLeft == 0)
            foundOne.notify_one();
    };
    // Each core takes its bands of frame after frame, as far ahead of the
    // frame told as there are frames.
    const auto findOn = [&](int core) {
        try {
            int tallest = 0;
            for (std::size_t b = std::size_t(core); b < bands.size(); b += std::size_t(cores))
                tallest = std::max(tallest, endOf(bands[b]) - firstOf(bands[b]));
            QImage rows = requireAllocated(QImage(size.width(), tallest, QImage::Format_RGB888), {size.width(), tallest});
            for (int index = 0; index < count; ++index) {
                {
                    std::unique_lock lock(guard);
                    toldOne.wait(lock, [&] { return stop || index < toldCount + ahead; });
                    if (stop)
                        return;
                }
                for (std::size_t b = std::size_t(core); b < bands.size(); b += std::size_t(cores))
                    findBand(core, index, b, rows);
            }
        } catch (...) {
            const std::lock_guard lock(guard);
            failure = std::current_exception();
            stop = true;
            foundOne.notify_one();
            toldOne.notify_all();
        }
    };
    std::vector<std::thread> others;
    const auto joined = qScopeGuard([&] {
        {
            const std::lock_guard lock(guard);
            stop = true;
        }
        toldOne.notify_all();
        for (std::thread &other : others)
            other.join();
    });
    for (int core = 0; core < cores; ++core)
        others.emplace_back(findOn, core);

    std::unique_lock lock(guard);
    for (int index = 0; index < count; ++index) {
        Slot &slot = frames[std::size_t(index % ahead)];
        foundOne.wait(lock, [&] { return slot.bandsLeft == 0 || failure; });
        // A frame found before another core failed is still told.
        if (slot.bandsLeft != 0)
            std::rethrow_exception(failure);
        lock.unlock();
        ObjectFinder::settleFound(slot.mask, slot.bands);
        const bool goOn = told(index, wholeFrames ? slot.frame : QImage(), slot.mask);
        lock.lock();
        ready(slot);
        ++toldCount;
        toldOne.notify_all();
        if (!goOn)
            return false;
    }
    return true;
}

}  // namespace strobilo
