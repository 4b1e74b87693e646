#include "core/overlay/ObjectCentre.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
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
    Parts parts{std::vector<int>(std::size_t(width) * std::size_t(height), 0), {0}};
    std::vector<int> pending;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t start = std::size_t(y) * width + x;
            if (parts.label[start] != 0 || !mask.contains(b.left + x, b.top + y))
                continue;
            const int number = int(parts.sizes.size());
            parts.sizes.push_back(0);
            parts.label[start] = number;
            pending.push_back(int(start));
            while (!pending.empty()) {
                const int at = pending.back();
                pending.pop_back();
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

std::optional<QPointF> objectCentre(const QImage &frame, const QImage &background, const ObjectMask &mask)
{
    if (mask.empty())
        return std::nullopt;
    const IntRect b = mask.bounds();
    const int width = b.right - b.left;
    const Parts parts = connectedParts(mask, b);
    std::vector<std::int64_t> bySize(parts.sizes.begin() + 1, parts.sizes.end());
    const auto largest = std::max_element(bySize.begin(), bySize.end());
    const int chosen = int(largest - bySize.begin()) + 1;
    const std::int64_t largestSize = *largest;
    *largest = 0;
    if (!bySize.empty() && 2 * *std::max_element(bySize.begin(), bySize.end()) >= largestSize)
        return std::nullopt;

    // The object's colour: the mean of its quarter of pixels farthest from
    // the background, which it covers wholly.
    std::vector<std::pair<int, QPoint>> byDistance;
    byDistance.reserve(std::size_t(largestSize));
    for (int y = b.top; y < b.bottom; ++y) {
        const uchar *f = frame.constScanLine(y);
        const uchar *g = background.constScanLine(y);
        for (int x = b.left; x < b.right; ++x)
            if (parts.label[std::size_t(y - b.top) * width + (x - b.left)] == chosen)
                byDistance.push_back({colourDistance(f + 3 * x, g + 3 * x), QPoint(x, y)});
    }
    const std::size_t quarter = std::max<std::size_t>(1, byDistance.size() / 4);
    std::nth_element(byDistance.begin(), byDistance.begin() + std::ptrdiff_t(quarter - 1), byDistance.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    double colour[3] = {0, 0, 0};
    for (std::size_t i = 0; i < quarter; ++i)
        for (int c = 0; c < 3; ++c)
            colour[c] += frame.constScanLine(byDistance[i].second.y())[3 * byDistance[i].second.x() + c];
    uchar object[3];
    for (int c = 0; c < 3; ++c)
        object[c] = static_cast<uchar>(std::lround(colour[c] / double(quarter)));
    // Where the background happens to be nearly the object's colour, the
    // share is taken against at least half the object's typical distance.
    // (A colour distance of d spread evenly over the channels is a squared
    // length of d * d / 3.)
    const double half = std::max(1, byDistance[quarter - 1].first) / 2.0;
    const double least = half * half / 3;

    // Each pixel counts by the share of the object's colour it shows over
    // the background there: the colour difference projected onto the
    // object's own difference from that background. For an object of one
    // colour that is the share of the pixel it covers, whatever the
    // background's texture, while a thread or shadow of another colour
    // counts little, and camera noise cancels out.
    double sum = 0, sumX = 0, sumY = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        const uchar *f = frame.constScanLine(y);
        const uchar *g = background.constScanLine(y);
        for (int x = b.left; x < b.right; ++x) {
            if (parts.label[std::size_t(y - b.top) * width + (x - b.left)] != chosen)
                continue;
            double along = 0;
            for (int c = 0; c < 3; ++c)
                along += (double(f[3 * x + c]) - g[3 * x + c]) * (double(object[c]) - g[3 * x + c]);
            double full = 0;
            for (int c = 0; c < 3; ++c)
                full += (double(object[c]) - g[3 * x + c]) * (double(object[c]) - g[3 * x + c]);
            const double weight = std::clamp(along / std::max(full, least), 0.0, 1.0);
            sum += weight;
            sumX += weight * (x + 0.5);
            sumY += weight * (y + 0.5);
        }
    }
    if (sum <= 0)
        return std::nullopt;
    return QPointF(sumX / sum, sumY / sum);
}

}  // namespace strobilo
