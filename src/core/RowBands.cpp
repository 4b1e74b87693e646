#include "core/RowBands.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <future>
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
    runSideBySide(count_, [&](int band) { work(band, bandTop(band), bandTop(band + 1)); });
}

}  // namespace strobilo
