#include "core/overlay/BackgroundSample.h"

#include "core/image/ImageLimits.h"

#include <algorithm>
#include <future>
#include <stdexcept>

namespace strobilo {

namespace {

// The two steps of finding one bit of the middle values of a row; written
// without branches and with unaliased rows so that they become vector code.

// Counts, per byte, the values of row that agree with found above bit and
// have a 0 at bit.
void countZeros(const uchar *__restrict row, const uchar *__restrict found, std::uint8_t *__restrict zeros, int bytes,
                int bit)
{
    const int above = bit + 1;
    for (int b = 0; b < bytes; ++b) {
        const unsigned v = row[b];
        zeros[b] = static_cast<std::uint8_t>(zeros[b] + ((((v ^ found[b]) >> above) == 0) & (~v >> bit) & 1u));
    }
}

// The bit is 0 where the rank wanted lies among the zeros, otherwise 1 and
// the rank moves past them.
void settleBit(const std::uint8_t *__restrict zeros, std::uint8_t *__restrict rank, uchar *__restrict found, int bytes,
               int bit)
{
    for (int b = 0; b < bytes; ++b) {
        const unsigned z = zeros[b];
        const unsigned r = rank[b];
        const unsigned one = r >= z;
        rank[b] = static_cast<std::uint8_t>(r - (z & (0u - one)));
        found[b] = static_cast<uchar>(found[b] | (one << bit));
    }
}

}  // namespace

std::vector<int> BackgroundSample::sampledIndices(int count)
{
    std::vector<int> indices;
    const int taken = std::min(count, MaxFrames);
    for (int i = 0; i < taken; ++i)
        indices.push_back(taken == 1 ? 0 : static_cast<int>(std::int64_t(i) * (count - 1) / (taken - 1)));
    return indices;
}

void BackgroundSample::add(const QImage &frame)
{
    if (frame.format() != QImage::Format_RGB888)
        throw std::invalid_argument("background frames must be RGB888");
    if (!frames_.empty() && frame.size() != frames_.front().size())
        throw std::invalid_argument("background frames differ in size");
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
    const int bytes = 3 * size.width();
    const auto middle = static_cast<std::uint8_t>((frames_.size() - 1) / 2);
    // The middle value of each byte, found a bit at a time from the top for
    // a whole row at once: of the values that agree with the bits found so
    // far, count those with a 0 in the next bit; if the rank wanted lies
    // among them the bit is 0, otherwise 1 and the rank moves past them.
    // Rows written through one pointer taken before the threads start:
    // scanLine() would look at the image's sharing from both.
    uchar *const resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    const auto medianRows = [&](int top, int bottom) {
        std::vector<const uchar *> rows(frames_.size());
        std::vector<std::uint8_t> rank(static_cast<std::size_t>(bytes)), zeros(static_cast<std::size_t>(bytes));
        for (int y = top; y < bottom; ++y) {
            for (std::size_t f = 0; f < frames_.size(); ++f)
                rows[f] = frames_[f].constScanLine(y);
            uchar *found = resultBits + y * resultStride;
            std::fill_n(found, bytes, 0);
            std::fill(rank.begin(), rank.end(), middle);
            for (int bit = 7; bit >= 0; --bit) {
                std::fill(zeros.begin(), zeros.end(), 0);
                for (const uchar *row : rows)
                    countZeros(row, found, zeros.data(), bytes, bit);
                settleBit(zeros.data(), rank.data(), found, bytes, bit);
            }
        }
    };
    // Rows are independent; two cores share them.
    std::future<void> lower = std::async(std::launch::async, medianRows, size.height() / 2, size.height());
    medianRows(0, size.height() / 2);
    lower.get();
    return result;
}

}  // namespace strobilo
