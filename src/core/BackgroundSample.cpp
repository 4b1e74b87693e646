/*
 * Estimates a film's still background from a limited sample of frames. sampledIndices spreads the
 * choice over the film, add collects matching frames, and median reduces them to one picture, from
 * which something that covers a pixel in fewer than half of the frames drops out.
 */
#include "core/BackgroundSample.h"

#include "core/ImageLimits.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace strobilo {

std::vector<int> BackgroundSample::sampledIndices(int count)
{
    // Takes the middle of equal sections: 4 out of 100 frames gives 12, 37, 62 and 87. Up to
    // MaxFrames frames, each index comes out once. The product is formed in 64 bits so that long
    // films do not overflow it.
    std::vector<int> indices;
    const int taken = std::min(count, MaxFrames);
    for (int i = 0; i < taken; ++i)
        indices.push_back(static_cast<int>((2 * std::int64_t(i) + 1) * count / (2 * std::int64_t(taken))));
    return indices;
}

void BackgroundSample::add(const QImage &frame)
{
    if (frame.format() != QImage::Format_RGB888)
        throw std::invalid_argument("background frames must be RGB888");
    if (!frames_.empty() && frame.size() != frames_.front().size())
        throw std::invalid_argument("background frames differ in size");
    // median gathers one byte per frame in an array of MaxFrames entries, so this limit must hold.
    if (frames_.size() == MaxFrames)
        throw std::logic_error("background sample is full");
    frames_.push_back(frame);
}

QImage BackgroundSample::median() const
{
    if (frames_.empty())
        return QImage();
    const QSize size = frames_.front().size();
    QImage result = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    const auto count = static_cast<std::ptrdiff_t>(frames_.size());
    // An even count takes the lower of the two middle values: index 1 of 4. The result is thus a
    // byte that occurred in a frame, not an average.
    const std::ptrdiff_t middle = (count - 1) / 2;
    std::vector<const uchar *> rows(frames_.size());
    std::array<uchar, MaxFrames> values{};
    const int bytes = 3 * size.width();
    for (int y = 0; y < size.height(); ++y) {
        for (std::size_t f = 0; f < frames_.size(); ++f)
            rows[f] = frames_[f].constScanLine(y);
        uchar *out = result.scanLine(y);
        for (int b = 0; b < bytes; ++b) {
            // Refilled for each byte, because nth_element reorders the values.
            for (std::ptrdiff_t f = 0; f < count; ++f)
                values[static_cast<std::size_t>(f)] = rows[static_cast<std::size_t>(f)][b];
            std::nth_element(values.begin(), values.begin() + middle, values.begin() + count);
            out[b] = values[static_cast<std::size_t>(middle)];
        }
    }
    return result;
}

}  // namespace strobilo
