/*
 * Shares the finding of objects between the calling thread and, given a second finder, one more
 * thread, and hands over results in frame order. Both claim indices from one counter under a
 * mutex, then work unlocked in a small ring of slots. The calling thread tells the next frame once
 * it is found, and otherwise finds one itself or waits.
 */
#include "core/overlay/ObjectsInOrder.h"

#include <QScopeGuard>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace strobilo {

namespace {

// Frames found or being found but not yet told, at most, with two cores:
// one each core is finding and one waiting to be told.
constexpr int PendingSideBySide = 3;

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
    if (finders.empty() || finders.size() > 2)
        throw std::invalid_argument("objects are found on one or two cores");
    const int most = finders.size() == 2 ? PendingSideBySide : 1;
    std::vector<Pending> pending(static_cast<std::size_t>(most));
    // With three slots, frames 4, 5 and 6 occupy slots 1, 2 and 0; frame 7 needs slot 1 and is
    // claimable only once frame 4 is told.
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
        frame.frame = excerpt(core, index, frame.read);
        finders[static_cast<std::size_t>(core)].find(frame.frame, frame.object);
    };

    std::thread other;
    if (finders.size() == 2)
        other = std::thread([&] {
            std::unique_lock lock(guard);
            for (;;) {
                changed.wait(lock, [&] { return stop || nextToFind >= count || claimable(); });
                if (stop || nextToFind >= count)
                    return;
                const int index = nextToFind++;
                lock.unlock();
                try {
                    find(1, index);
                } catch (...) {
                    // An exception leaving the thread's function would end the program. This
                    // frame's found stays false, so the calling thread tells the frames before it,
                    // then rethrows.
                    lock.lock();
                    failure = std::current_exception();
                    changed.notify_all();
                    return;
                }
                lock.lock();
                pendingFor(index).found = true;
                changed.notify_all();
            }
        });
    const auto joined = qScopeGuard([&] {
        {
            const std::lock_guard lock(guard);
            stop = true;
        }
        changed.notify_all();
        if (other.joinable())
            other.join();
    });

    // Declared after joined, so it is released first on leaving; otherwise joined would block on
    // guard.
    std::unique_lock lock(guard);
    while (toldCount < count) {
        Pending &next = pendingFor(toldCount);
        if (next.found) {
            lock.unlock();
            const bool goOn = told(toldCount, next.frame, next.object);
            lock.lock();
            // Raising the count frees this slot, and a found left true would tell its next frame
            // before that is found.
            next.found = false;
            ++toldCount;
            changed.notify_all();
            if (!goOn)
                return false;
        } else if (failure) {
            std::rethrow_exception(failure);
        } else if (claimable()) {
            const int index = nextToFind++;
            lock.unlock();
            find(0, index);
            lock.lock();
            pendingFor(index).found = true;
        } else {
            // Reached only while the other thread is finding the next frame to tell; the loop
            // rechecks everything after waking.
            changed.wait(lock);
        }
    }
    return true;
}

}  // namespace strobilo
