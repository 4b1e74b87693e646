/*
 * Finds the pixels of a moving object by comparing a frame with a still background. Each pixel is
 * graded by its colour distance as strong, weak or neither; strong areas are cleaned of specks,
 * then grown a little into the weak pixels around them. The surviving pixels are then measured
 * once for bounds, count and coordinate sums, from which the centre is worked out. The threshold
 * that drives the grading can be derived from sample frames by automaticThreshold.
 */
#include "core/ObjectMask.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace strobilo {

namespace {

constexpr std::uint8_t Weak = 1;    // farther than half the threshold
constexpr std::uint8_t Strong = 2;  // farther than the threshold

// A rectangle of a byte grid that the filters work on.
struct Window {
    int left, top, right, bottom;
};

// 3 x 3 minimum (erode) or maximum (dilate) of the 0/1 grid in, inside
// window, done along rows and then along columns; pixels outside the grid
// count as 0.
void filter3x3(const std::vector<std::uint8_t> &in, std::vector<std::uint8_t> &out, std::vector<std::uint8_t> &scratch,
               int width, int height, const Window &w, bool dilate)
{
    const auto at = [width](int x, int y) { return std::size_t(y) * std::size_t(width) + std::size_t(x); };
    const auto combine = [dilate](std::uint8_t a, std::uint8_t b) { return dilate ? std::max(a, b) : std::min(a, b); };
    const auto value = [&](const std::vector<std::uint8_t> &grid, int x, int y) -> std::uint8_t {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : grid[at(x, y)];
    };
    // One row more on each side than the window, because the column pass below reads the rows
    // above and below it; without them it would pick up leftovers of an earlier call. For the same
    // reason scratch must be a grid of its own.
    for (int y = std::max(0, w.top - 1); y < std::min(height, w.bottom + 1); ++y)
        for (int x = w.left; x < w.right; ++x)
            scratch[at(x, y)] = combine(combine(value(in, x - 1, y), value(in, x, y)), value(in, x + 1, y));
    for (int y = w.top; y < w.bottom; ++y)
        for (int x = w.left; x < w.right; ++x)
            out[at(x, y)] = combine(combine(value(scratch, x, y - 1), value(scratch, x, y)), value(scratch, x, y + 1));
}

}  // namespace

// Takes the median distance between sample and background as the noise level and sets the
// threshold at four times that, with a lower limit for very still films. Frames must be RGB888 and
// no larger than the background.
int automaticThreshold(const std::vector<QImage> &sample, const QImage &background)
{
    std::array<std::int64_t, 766> histogram{};
    std::int64_t total = 0;
    for (const QImage &frame : sample) {
        for (int y = 0; y < frame.height(); ++y) {
            const uchar *a = frame.constScanLine(y);
            const uchar *b = background.constScanLine(y);
            for (int x = 0; x < frame.width(); ++x)
                ++histogram[static_cast<std::size_t>(colourDistance(a + 3 * x, b + 3 * x))];
        }
        total += std::int64_t(frame.width()) * frame.height();
    }
    std::int64_t seen = 0;
    int median = 0;
    // Stops at the first distance that more than half of the pixels do not exceed. For distances
    // 0, 0, 2, 2 it passes 0 and 1, where 2 * 2 <= 4, and stops at 2, which gives 4 * 2 = 8 before
    // the lower limit.
    while (median < 765 && 2 * (seen + histogram[static_cast<std::size_t>(median)]) <= total)
        seen += histogram[static_cast<std::size_t>(median++)];
    return std::max(MinAutomaticThreshold, 4 * median);
}

ObjectMask::ObjectMask(int width, int height)
    : width_(width)
    , height_(height)
    , bits_(std::size_t(width) * std::size_t(height), 0)
{
}

ObjectMask ObjectMask::find(const QImage &frame, const QImage &background, int threshold)
{
    if (frame.format() != QImage::Format_RGB888 || background.format() != QImage::Format_RGB888
        || frame.size() != background.size())
        throw std::invalid_argument("frame and background must be RGB888 of one size");
    const int width = frame.width();
    const int height = frame.height();
    ObjectMask mask(width, height);
    std::vector<std::uint8_t> level(mask.bits_.size(), 0);
    // Starts inside out, so the first strong pixel sets all four sides: one at (5, 7) gives 5, 7,
    // 6, 8. If none turns up, left stays beyond right, which is the test after the loop.
    Window strong{width, height, 0, 0};
    // Integer division: a threshold of 25 makes distances 13 to 25 weak and those from 26 strong.
    const int weakThreshold = threshold / 2;
    for (int y = 0; y < height; ++y) {
        const uchar *a = frame.constScanLine(y);
        const uchar *b = background.constScanLine(y);
        std::uint8_t *out = level.data() + mask.index(0, y);
        for (int x = 0; x < width; ++x) {
            const int d = colourDistance(a + 3 * x, b + 3 * x);
            if (d > threshold) {
                out[x] = Strong;
                strong = {std::min(strong.left, x), std::min(strong.top, y), std::max(strong.right, x + 1),
                          std::max(strong.bottom, y + 1)};
            } else if (d > weakThreshold) {
                out[x] = Weak;
            }
        }
    }
    if (strong.left >= strong.right)
        return mask;

    // Everything below happens within two pixels of the strong pixels.
    const Window near{std::max(0, strong.left - 3), std::max(0, strong.top - 3), std::min(width, strong.right + 3),
                      std::min(height, strong.bottom + 3)};
    std::vector<std::uint8_t> core(level.size(), 0);
    for (int y = near.top; y < near.bottom; ++y)
        for (int x = near.left; x < near.right; ++x)
            core[mask.index(x, y)] = level[mask.index(x, y)] == Strong ? 1 : 0;
    std::vector<std::uint8_t> scratch(level.size(), 0);
    std::vector<std::uint8_t> eroded(level.size(), 0);
    // Erosion followed by dilation removes whatever cannot hold a 3 x 3 block: a line two pixels
    // wide vanishes, while a lone 3 x 3 block shrinks to its middle pixel and is restored whole.
    filter3x3(core, eroded, scratch, width, height, near, false);
    filter3x3(eroded, mask.bits_, scratch, width, height, near, true);
    // Each step adds the weak or strong pixels touching the mask. The dilated copy goes to core,
    // whose first content is no longer needed, so pixels added in a step cannot spread further
    // until the next one.
    for (int step = 0; step < 2; ++step) {
        filter3x3(mask.bits_, core, scratch, width, height, near, true);
        for (int y = near.top; y < near.bottom; ++y)
            for (int x = near.left; x < near.right; ++x)
                if (core[mask.index(x, y)] && level[mask.index(x, y)] != 0)
                    mask.bits_[mask.index(x, y)] = 1;
    }
    mask.measure(near.left, near.top, near.right, near.bottom);
    return mask;
}

// Counts just the set pixels inside the given window, so the window must cover the whole mask. An
// empty mask leaves the bounds at zero.
void ObjectMask::measure(int fromX, int fromY, int toX, int toY)
{
    bounds_ = IntRect{};
    count_ = sumX_ = sumY_ = 0;
    int left = width_, top = height_, right = 0, bottom = 0;
    for (int y = fromY; y < toY; ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (!bits_[index(x, y)])
                continue;
            ++count_;
            sumX_ += x;
            sumY_ += y;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (count_ > 0)
        bounds_ = IntRect{left, top, right, bottom};
}

IntPoint ObjectMask::centre() const
{
    // Avoids dividing by zero; (0, 0) is also a real position, so callers have to ask empty()
    // first.
    if (count_ == 0)
        return IntPoint{};
    // Round half up, in integers, so the answer is the same everywhere.
    const auto rounded = [this](std::int64_t sum) { return static_cast<std::int32_t>((2 * sum + count_) / (2 * count_)); };
    // Columns 3 and 4 have sum 7 and count 2: (14 + 2) / 4 = 4.
    return IntPoint{rounded(sumX_), rounded(sumY_)};
}

}  // namespace strobilo
