/*
 * Finds the centre of a masked object to a fraction of a pixel. connectedParts splits the mask,
 * and objectCentre takes the largest part, unless another is too close to it in size to decide
 * between them. Its pixels are then averaged, each weighted by how far its colour lies from the
 * background, so that partly covered edge pixels count less.
 */
#include "core/measure/ObjectCentre.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace strobilo {

namespace {

// The mask's pixels within its bounds, split into 8-connected parts: each
// pixel's part number from 1 on, 0 outside the mask.
struct Parts {
    std::vector<int> label;
    std::vector<std::int64_t> sizes;  // index 0 unused
};

Parts connectedParts(const ObjectMask &mask, const IntRect &b)
{
    const int width = b.right - b.left, height = b.bottom - b.top;
    // The size stored for number 0 makes the next part's number equal to sizes.size(), starting at
    // 1.
    Parts parts{std::vector<int>(std::size_t(width) * std::size_t(height), 0), {0}};
    std::vector<int> pending;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t start = std::size_t(y) * width + x;
            if (parts.label[start] != 0 || !mask.contains(b.left + x, b.top + y))
                continue;
            const int number = int(parts.sizes.size());
            parts.sizes.push_back(0);
            // Pixels are labelled when they are put on the stack, not when taken off, so each is
            // stacked and counted once.
            parts.label[start] = number;
            pending.push_back(int(start));
            while (!pending.empty()) {
                const int at = pending.back();
                pending.pop_back();
                // The last entry is the part being filled, since a part is completed before the
                // scan goes on to find another.
                ++parts.sizes.back();
                const int px = at % width, py = at / width;
                for (int ny = std::max(0, py - 1); ny <= std::min(height - 1, py + 1); ++ny)
                    for (int nx = std::max(0, px - 1); nx <= std::min(width - 1, px + 1); ++nx) {
                        const std::size_t next = std::size_t(ny) * width + nx;
                        if (parts.label[next] == 0 && mask.contains(b.left + nx, b.top + ny)) {
                            parts.label[next] = number;
                            pending.push_back(int(next));
                        }
                    }
            }
        }
    }
    return parts;
}

}  // namespace

// Frame and background must hold three bytes per pixel and cover the mask's bounds, as the rows
// are read directly at the mask's coordinates.
std::optional<QPointF> objectCentre(const QImage &frame, const QImage &background, const ObjectMask &mask)
{
    if (mask.empty())
        return std::nullopt;
    const IntRect b = mask.bounds();
    const int width = b.right - b.left;
    const Parts parts = connectedParts(mask, b);
    std::vector<std::int64_t> bySize(parts.sizes.begin() + 1, parts.sizes.end());
    const auto largest = std::max_element(bySize.begin(), bySize.end());
    // bySize leaves out the unused entry 0, so an index there is one less than the part's label.
    const int chosen = int(largest - bySize.begin()) + 1;
    // Read before the entry is cleared; clearing it lets the next search find the second largest.
    // With a largest part of 100 pixels, a second of 50 gives no centre, while one of 49 is
    // ignored.
    const std::int64_t largestSize = *largest;
    *largest = 0;
    if (!bySize.empty() && 2 * *std::max_element(bySize.begin(), bySize.end()) >= largestSize)
        return std::nullopt;

    std::vector<int> distances;
    distances.reserve(std::size_t(largestSize));
    for (int y = b.top; y < b.bottom; ++y) {
        const uchar *f = frame.constScanLine(y);
        const uchar *g = background.constScanLine(y);
        for (int x = b.left; x < b.right; ++x)
            if (parts.label[std::size_t(y - b.top) * width + (x - b.left)] == chosen)
                distances.push_back(colourDistance(f + 3 * x, g + 3 * x));
    }
    // The object's typical distance: most of its pixels cover it wholly, so
    // the upper quartile stands for a wholly covered one.
    std::vector<int> sorted = distances;
    const auto quartile = sorted.begin() + std::ptrdiff_t(sorted.size() * 3 / 4);
    std::nth_element(sorted.begin(), quartile, sorted.end());
    // At least 1, so that an object coloured like its background does not divide by zero.
    const double full = std::max(1, *quartile);

    double sum = 0, sumX = 0, sumY = 0;
    // Counts through distances, so this scan must visit the same pixels in the same order as the
    // one that filled it.
    std::size_t next = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            if (parts.label[std::size_t(y - b.top) * width + (x - b.left)] == chosen) {
                // With a full distance of 40, a pixel at 10 weighs 0.25 and one at 60 weighs 1.
                const double weight = std::min(1.0, distances[next++] / full);
                sum += weight;
                // Half a pixel is added because positions refer to pixel centres: a lone pixel in
                // column 7 gives 7.5.
                sumX += weight * (x + 0.5);
                sumY += weight * (y + 0.5);
            }
    // Reached when the chosen pixels all match the background exactly.
    if (sum <= 0)
        return std::nullopt;
    return QPointF(sumX / sum, sumY / sum);
}

}  // namespace strobilo
