#pragma once

#include <cstdint>
#include <functional>

namespace strobilo {

// Calls work(part) for parts [0, parts) side by side, part 0 on the calling
// thread, each other on a thread of its own, and returns when all are
// done; what a part throws is thrown here, after every part has ended.
void runSideBySide(int parts, const std::function<void(int part)> &work);

// Bands of rows of a picture worked on side by side, one a core, where
// the picture is large enough for the cores to gain more than starting
// them costs.
class RowBands {
public:
    // Fewer pixels than these a band are worked on by the calling thread
    // alone: a thread's start costs about as much as the pixels.
    static constexpr std::int64_t LeastPixelsABand = std::int64_t(1) << 17;

    // Rows [top, bottom) of width pixels each, on up to cores cores (the
    // machine's when 0).
    RowBands(int top, int bottom, std::int64_t width, int cores = 0);

    int count() const { return count_; }
    // Calls work(index, top, bottom) for each band, band 0 on the calling
    // thread, the others on threads kept for bands, and returns when all
    // are done; what a band throws is thrown here, after every band has
    // ended. A band may run bands of its own.
    void run(const std::function<void(int band, int top, int bottom)> &work) const;

    // The cores the machine offers this process, one at least.
    static int offeredCores();

private:
    int top_, bottom_, count_;
};

}  // namespace strobilo
