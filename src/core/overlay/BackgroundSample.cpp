#include "core/overlay/BackgroundSample.h"

#include "core/RowBands.h"
#include "core/image/ImageLimits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace strobilo {

namespace {

// A chunk of bytes of a row, worked on as one vector.
constexpr int ChunkBytes = 32;
using Chunk = std::uint8_t __attribute__((vector_size(ChunkBytes)));

struct Exchange {
    int lower, upper;
};

// Batcher's odd-even merge sort of size values (a power of two), as the
// exchanges it makes in order; counts them when exchanges is null.
constexpr int sortingNetwork(int size, Exchange *exchanges)
{
    int made = 0;
    for (int p = 1; p < size; p *= 2)
        for (int k = p; k >= 1; k /= 2)
            for (int j = k % p; j + k < size; j += 2 * k)
                for (int i = 0; i < std::min(k, size - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) {
                        if (exchanges)
                            exchanges[made] = {i + j, i + j + k};
                        ++made;
                    }
    return made;
}

template <int Size>
constexpr auto network()
{
    std::array<Exchange, std::size_t(sortingNetwork(Size, nullptr))> exchanges{};
    sortingNetwork(Size, exchanges.data());
    return exchanges;
}

// The lower middle bytes of Count rows, a chunk at a time: the values are
// sorted by a network padded to a power of two with 255, above every value.
// Each exchange is a minimum and a maximum of byte vectors; with the
// network's places known at compile time the values stay in registers and
// the exchanges the middle place does not depend on drop out.
template <int Count>
[[gnu::always_inline]] inline void middleOfRows(const uchar *const *rows, uchar *out, int bytes)
{
    constexpr int Size = int(std::bit_ceil(unsigned(Count)));
    static constexpr auto exchanges = network<Size>();
    const auto chunkAt = [&](int at) {
        Chunk values[Size];
        for (int f = 0; f < Count; ++f)
            std::memcpy(&values[f], rows[f] + at, ChunkBytes);
        for (int f = Count; f < Size; ++f)
            values[f] = Chunk{} - 1;
        const auto exchange = [&](const Exchange &e) {
            const Chunk a = values[e.lower], b = values[e.upper];
            values[e.lower] = a < b ? a : b;
            values[e.upper] = a < b ? b : a;
        };
        [&]<std::size_t... E>(std::index_sequence<E...>) {
            (exchange(exchanges[E]), ...);
        }(std::make_index_sequence<exchanges.size()>{});
        std::memcpy(out + at, &values[(Count - 1) / 2], ChunkBytes);
    };
    for (int at = 0; at + ChunkBytes <= bytes; at += ChunkBytes)
        chunkAt(at);
    // The last chunk overlaps the one before; its bytes come out the same.
    if (bytes % ChunkBytes != 0)
        chunkAt(bytes - ChunkBytes);
}

// Rows of at least ChunkBytes bytes. Minima and maxima of bytes exist for
// 16 bytes on every processor and for 32 on newer ones; a version for each
// is chosen at start.
__attribute__((target_clones("default", "arch=x86-64-v3"))) void middleOfRows(const uchar *const *rows, int count,
                                                                              uchar *out, int bytes)
{
    [&]<int... Counts>(std::integer_sequence<int, Counts...>) {
        ((count == Counts + 1 ? (middleOfRows<Counts + 1>(rows, out, bytes), true) : false) || ...);
    }(std::make_integer_sequence<int, BackgroundSample::MaxFrames>{});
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

QImage BackgroundSample::median(int cores) const
{
    if (frames_.empty())
        return QImage();
    const QSize size = frames_.front().size();
    QImage result = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    const int bytes = 3 * size.width();
    // Rows narrower than a chunk are worked on in padded copies.
    const bool narrow = bytes < ChunkBytes;
    // Rows written through one pointer taken before the threads start:
    // scanLine() would look at the image's sharing from both.
    uchar *const resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    const auto medianRows = [&](int top, int bottom) {
        std::vector<const uchar *> rows(frames_.size());
        std::vector<std::array<uchar, ChunkBytes>> padded(narrow ? frames_.size() + 1 : 0);
        for (int y = top; y < bottom; ++y) {
            for (std::size_t f = 0; f < frames_.size(); ++f) {
                rows[f] = frames_[f].constScanLine(y);
                if (narrow)
                    rows[f] = static_cast<const uchar *>(std::memcpy(padded[f].data(), rows[f], std::size_t(bytes)));
            }
            uchar *found = resultBits + y * resultStride;
            uchar *into = narrow ? padded.back().data() : found;
            middleOfRows(rows.data(), int(frames_.size()), into, narrow ? ChunkBytes : bytes);
            if (narrow)
                std::memcpy(found, into, std::size_t(bytes));
        }
    };
    // Rows are independent.
    RowBands(0, size.height(), std::int64_t(size.width()) * std::int64_t(frames_.size()), std::max(cores, 1))
        .run([&](int, int top, int bottom) { medianRows(top, bottom); });
    return result;
}

}  // namespace strobilo
