#include "core/overlay/ObjectsInOrder.h"

#include <QScopeGuard>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace strobilo {

namespace {

struct Pending {
    QImage read;
    QImage frame;
    ObjectMask object;
    bool found = false;
};

}  // namespace

bool findObjectsInOrder(int count, std::vector<ObjectFinder> &finders, const ExcerptOf &excerpt,
                        const ObjectTold &told)
{
    if (finders.empty())
        throw std::invalid_argument("objects are found on one core at least");
    const int cores = static_cast<int>(finders.size());
    const int most = framesPendingWith(cores);
    // With more than two cores, telling is the one thing done in order: the
    // calling thread does only that, lest the other cores wait for it.
    const bool callerFinds = cores <= 2;
    std::vector<Pending> pending(static_cast<std::size_t>(most));
    const auto pendingFor = [&](int index) -> Pending & { return pending[static_cast<std::size_t>(index % most)]; };

    std::mutex guard;
    std::condition_variable changed;
    int nextToFind = 0;
    int toldCount = 0;
    bool stop = false;
    std::exception_ptr failure;
    // A frame may be found once the frame `most` before it was told.
    const auto claimable = [&] { return nextToFind < count && nextToFind - toldCount < most; };
    const auto find = [&](int core, int index) {
        Pending &frame = pendingFor(index);
        // Sharing the last excerpt's pixels, read would be copied when written.
        frame.frame = QImage();
        const std::unique_ptr<FrameRows> rows = excerpt(core, index, frame.read);
        finders[static_cast<std::size_t>(core)].find(*rows, frame.object);
        frame.frame = rows->frame();
    };

    // Each other core finds frames until all are claimed or the run stops.
    const auto findOn = [&](int core) {
        std::unique_lock lock(guard);
        for (;;) {
            changed.wait(lock, [&] { return stop || nextToFind >= count || claimable(); });
            if (stop || nextToFind >= count)
                return;
            const int index = nextToFind++;
            lock.unlock();
            try {
                find(core, index);
            } catch (...) {
                lock.lock();
                failure = std::current_exception();
                changed.notify_all();
                return;
            }
            lock.lock();
            pendingFor(index).found = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> others;
    const auto joined = qScopeGuard([&] {
        {
            const std::lock_guard lock(guard);
            stop = true;
        }
        changed.notify_all();
        for (std::thread &other : others)
            other.join();
    });
    for (int core = callerFinds ? 1 : 0; core < cores; ++core)
        others.emplace_back(findOn, core);

    std::unique_lock lock(guard);
    while (toldCount < count) {
        Pending &next = pendingFor(toldCount);
        if (next.found) {
            lock.unlock();
            const bool goOn = told(toldCount, next.frame, next.object);
            lock.lock();
            next.found = false;
            ++toldCount;
            changed.notify_all();
            if (!goOn)
                return false;
        } else if (failure) {
            std::rethrow_exception(failure);
        } else if (callerFinds && claimable()) {
            const int index = nextToFind++;
            lock.unlock();
            find(0, index);
            lock.lock();
            pendingFor(index).found = true;
        } else {
            changed.wait(lock);
        }
    }
    return true;
}

}  // namespace strobilo
