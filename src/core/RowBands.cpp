#include "core/RowBands.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace strobilo {

RowBands::RowBands(int top, int bottom, std::int64_t width, int cores)
    : top_(top)
    , bottom_(std::max(top, bottom))
{
    const std::int64_t pixels = std::int64_t(bottom_ - top_) * std::max<std::int64_t>(width, 1);
    const std::int64_t worth = std::max<std::int64_t>(1, pixels / LeastPixelsABand);
    const int most = cores > 0 ? cores : offeredCores();
    count_ = int(std::clamp<std::int64_t>(std::min<std::int64_t>(worth, bottom_ - top_), 1, most));
}

int RowBands::offeredCores()
{
    return std::max(1, QThread::idealThreadCount());
}

namespace {

// Threads kept for bands of rows: starting a thread for each band cost
// about as much as placing an object's rows of a 1080p frame. Bands hold
// little memory of their own; parts of a run that hold much run on
// threads of their own, whose heaps go when they end.
QThreadPool &bandPool()
{
    static QThreadPool pool;
    return pool;
}

// One part of the work, run on one of the pool's threads or, when none took
// it, on the caller's.
class Part final : public QRunnable {
public:
    Part(const std::function<void(int part)> &work, int part)
        : work_(work)
        , part_(part)
    {
        setAutoDelete(false);
    }

    void run() override
    {
        try {
            work_(part_);
        } catch (...) {
            failure_ = std::current_exception();
        }
        const std::lock_guard lock(guard_);
        ended_ = true;
        endedChanged_.notify_all();
    }

    // What it threw, once it has ended.
    std::exception_ptr waitForEnd()
    {
        std::unique_lock lock(guard_);
        endedChanged_.wait(lock, [this] { return ended_; });
        return failure_;
    }

private:
    const std::function<void(int part)> &work_;
    int part_;
    std::exception_ptr failure_;
    std::mutex guard_;
    std::condition_variable endedChanged_;
    bool ended_ = false;
};

// work(part) for parts [0, parts), part 0 on the calling thread, the
// others on the pool's threads.
void runOnKeptThreads(int parts, const std::function<void(int part)> &work)
{
    std::vector<std::unique_ptr<Part>> others;
    for (int part = 1; part < parts; ++part) {
        others.push_back(std::make_unique<Part>(work, part));
        bandPool().start(others.back().get());
    }
    std::exception_ptr failure;
    try {
        work(0);
    } catch (...) {
        failure = std::current_exception();
    }
    for (const std::unique_ptr<Part> &other : others) {
        // A part no thread has taken yet runs here: the caller may itself be
        // one of the pool's threads, waiting for the others.
        if (bandPool().tryTake(other.get()))
            other->run();
        const std::exception_ptr failed = other->waitForEnd();
        if (!failure)
            failure = failed;
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

void runSideBySide(int parts, const std::function<void(int part)> &work)
{
    std::vector<std::future<void>> others;
    for (int part = 1; part < parts; ++part)
        others.push_back(std::async(std::launch::async, work, part));
    std::exception_ptr failure;
    try {
        work(0);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<void> &other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void RowBands::run(const std::function<void(int band, int top, int bottom)> &work) const
{
    const int rows = bottom_ - top_;
    const auto bandTop = [&](int band) { return top_ + int(std::int64_t(rows) * band / count_); };
    runOnKeptThreads(count_, [&](int band) { work(band, bandTop(band), bandTop(band + 1)); });
}

}  // namespace strobilo
