#include "core/overlay/ObjectMask.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace strobilo {

namespace {

constexpr std::uint8_t Weak = 1;    // farther than half the threshold
constexpr std::uint8_t Strong = 2;  // farther than the threshold

// Strong, Weak or 0 for each pixel of a row, by its distance from the
// background; without branches, so that it becomes vector code. Taking the
// three bytes of each pixel apart in vectors needs byte shuffles (SSSE3),
// so versions for processors that have them, in wider vectors as far as
// they go (AVX2, AVX-512), are chosen at start.
__attribute__((target_clones("default", "arch=x86-64-v2", "arch=x86-64-v3", "arch=x86-64-v4"))) void classifyRow(const uchar *__restrict frame, const uchar *__restrict background, std::uint8_t *__restrict level,
                 int width, int threshold, int weakThreshold)
{
    for (int x = 0; x < width; ++x) {
        const int d = colourDistance(frame + 3 * x, background + 3 * x);
        level[x] = static_cast<std::uint8_t>((d > threshold) + (d > weakThreshold));
    }
}

// The first place of value in row[from, to) and the place after its last
// one; empty at to when it does not occur. memchr and memrchr look at many
// bytes at a time.
struct Span {
    int first, end;
    bool empty() const { return first == end; }
};
Span spanOf(const std::uint8_t *row, int from, int to, std::uint8_t value)
{
    const auto *first = static_cast<const std::uint8_t *>(std::memchr(row + from, value, std::size_t(to - from)));
    if (!first)
        return {to, to};
    const auto *last = static_cast<const std::uint8_t *>(::memrchr(first, value, std::size_t(row + to - first)));
    return {int(first - row), int(last - row) + 1};
}

// Each pixel's colour distance from the background's, in vector code as
// classifyRow.
__attribute__((target_clones("default", "arch=x86-64-v2", "arch=x86-64-v3", "arch=x86-64-v4"))) void distanceRow(
    const uchar *__restrict frame, const uchar *__restrict background, std::uint16_t *__restrict distances, int width)
{
    for (int x = 0; x < width; ++x)
        distances[x] = static_cast<std::uint16_t>(colourDistance(frame + 3 * x, background + 3 * x));
}

// A rectangle of a byte grid that the filters work on.
struct Window {
    int left, top, right, bottom;
};

// out = a op b op c over n bytes, op | (dilate) or &; unaliased, so that
// it becomes vector code.
void combine3(const std::uint8_t *__restrict a, const std::uint8_t *__restrict b, const std::uint8_t *__restrict c,
              std::uint8_t *__restrict out, int n, bool dilate)
{
    if (dilate)
        for (int x = 0; x < n; ++x)
            out[x] = a[x] | b[x] | c[x];
    else
        for (int x = 0; x < n; ++x)
            out[x] = a[x] & b[x] & c[x];
}

// 3 x 3 minimum (erode) or maximum (dilate) of the 0/1 grid in, inside
// window, done along rows and then along columns; pixels outside the grid
// count as 0.
void filter3x3(const std::vector<std::uint8_t> &in, std::vector<std::uint8_t> &out, std::vector<std::uint8_t> &scratch,
               int width, int height, const Window &w, bool dilate)
{
    const auto row = [width](auto &grid, int y) { return grid.data() + std::size_t(y) * std::size_t(width); };
    const int firstRow = std::max(0, w.top - 1);
    const int lastRow = std::min(height, w.bottom + 1);
    const int inner = std::max(w.left, 1);
    const int innerEnd = std::min(w.right, width - 1);
    for (int y = firstRow; y < lastRow; ++y) {
        const std::uint8_t *src = row(in, y);
        std::uint8_t *dst = row(scratch, y);
        const auto at = [&](int x) -> std::uint8_t { return x < 0 || x >= width ? 0 : src[x]; };
        const auto edge = [&](int x) {
            dst[x] = dilate ? (at(x - 1) | at(x) | at(x + 1)) : (at(x - 1) & at(x) & at(x + 1));
        };
        for (int x = w.left; x < std::min(inner, w.right); ++x)
            edge(x);
        if (innerEnd > inner)
            combine3(src + inner - 1, src + inner, src + inner + 1, dst + inner, innerEnd - inner, dilate);
        for (int x = std::max(innerEnd, inner); x < w.right; ++x)
            edge(x);
    }
    for (int y = w.top; y < w.bottom; ++y) {
        const std::uint8_t *middle = row(scratch, y) + w.left;
        std::uint8_t *dst = row(out, y) + w.left;
        const int n = w.right - w.left;
        // Beyond the grid's first and last rows lies 0: nothing survives an
        // erosion there, and a dilation takes the middle row in its place.
        if ((y == 0 || y + 1 == height) && !dilate) {
            std::fill_n(dst, n, 0);
            continue;
        }
        const std::uint8_t *above = y > 0 ? row(scratch, y - 1) + w.left : middle;
        const std::uint8_t *below = y + 1 < height ? row(scratch, y + 1) + w.left : middle;
        combine3(above, middle, below, dst, n, dilate);
    }
}

// Found by runs: each row's runs of object pixels joined with the runs
// above that touch them (union-find), the parts' sums gathered per run.
// Where parts are equally large, the one reached first row by row wins.
ObjectPart largestPartOf(const ObjectMask &mask)
{
    const IntRect b = mask.bounds();
    struct Run {
        int y, left, right;  // right exclusive
    };
    std::vector<Run> runs;
    std::vector<std::size_t> parent;
    // The root of a part is its run reached first: union keeps the lower index.
    const auto root = [&](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    std::size_t above = 0, aboveEnd = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        const std::uint8_t *row = mask.row(y);
        const std::size_t begin = runs.size();
        // Mask bytes are 0 or 1: memchr finds where runs start and end,
        // many bytes at a time.
        for (int x = b.left; x < b.right;) {
            const auto *start = static_cast<const std::uint8_t *>(std::memchr(row + x, 1, std::size_t(b.right - x)));
            if (!start)
                break;
            const auto *zero = static_cast<const std::uint8_t *>(std::memchr(start, 0, std::size_t(row + b.right - start)));
            const std::uint8_t *end = zero ? zero : row + b.right;
            runs.push_back({y, int(start - row), int(end - row)});
            parent.push_back(parent.size());
            x = int(end - row);
        }
        // Runs of the row above touch one of this row when they overlap or meet at a corner.
        std::size_t first = above;
        for (std::size_t r = begin; r < runs.size(); ++r) {
            while (first < aboveEnd && runs[first].right < runs[r].left)
                ++first;
            for (std::size_t p = first; p < aboveEnd && runs[p].left <= runs[r].right; ++p) {
                const std::size_t a = root(p), c = root(r);
                if (a != c)
                    parent[std::max(a, c)] = std::min(a, c);
            }
        }
        above = begin;
        aboveEnd = runs.size();
    }
    struct Sums {
        std::int64_t count = 0, sumX = 0, sumY = 0;
        IntRect bounds{0, 0, 0, 0};
    };
    std::vector<Sums> sums(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run &run = runs[i];
        Sums &s = sums[root(i)];
        const std::int64_t length = run.right - run.left;
        const IntRect r{run.left, run.y, run.right, run.y + 1};
        s.bounds = s.count == 0 ? r
                                : IntRect{std::min(s.bounds.left, r.left), std::min(s.bounds.top, r.top),
                                          std::max(s.bounds.right, r.right), std::max(s.bounds.bottom, r.bottom)};
        s.count += length;
        s.sumX += (std::int64_t(run.left) + run.right - 1) * length / 2;
        s.sumY += std::int64_t(run.y) * length;
    }
    ObjectPart best{b, mask.centre()};
    std::int64_t bestCount = 0;
    for (const Sums &s : sums)
        if (s.count > bestCount) {
            bestCount = s.count;
            best = ObjectPart{s.bounds, IntPoint{int((s.sumX + s.count / 2) / s.count), int((s.sumY + s.count / 2) / s.count)}};
        }
    return best;
}

}  // namespace

int automaticThreshold(const std::vector<QImage> &sample, const QImage &background)
{
    NoiseLevel noise;
    for (const QImage &frame : sample)
        noise.add(frame, background);
    return noise.threshold();
}

void NoiseLevel::add(const QImage &frame, const QImage &background)
{
    const int width = frame.width();
    std::vector<std::uint16_t> distances(static_cast<std::size_t>(width));
    // Most pixels fall on the same few distances; counting them in four
    // histograms in turn spares each count waiting for the one before.
    constexpr std::size_t Histograms = 4;
    std::vector<std::int64_t> counts(Histograms * histogram_.size(), 0);
    for (int y = 0; y < frame.height(); ++y) {
        distanceRow(frame.constScanLine(y), background.constScanLine(y), distances.data(), width);
        for (int x = 0; x < width; ++x)
            ++counts[std::size_t(x) % Histograms * histogram_.size() + distances[std::size_t(x)]];
    }
    for (std::size_t h = 0; h < Histograms; ++h)
        for (std::size_t d = 0; d < histogram_.size(); ++d)
            histogram_[d] += counts[h * histogram_.size() + d];
    total_ += std::int64_t(width) * frame.height();
}

void NoiseLevel::add(const NoiseLevel &other)
{
    for (std::size_t d = 0; d < histogram_.size(); ++d)
        histogram_[d] += other.histogram_[d];
    total_ += other.total_;
}

int NoiseLevel::threshold() const
{
    std::int64_t seen = 0;
    int median = 0;
    while (median < 765 && 2 * (seen + histogram_[static_cast<std::size_t>(median)]) <= total_)
        seen += histogram_[static_cast<std::size_t>(median++)];
    return std::max(MinAutomaticThreshold, 4 * median);
}

ObjectFinder::ObjectFinder(QImage background, int threshold)
    : background_(std::move(background))
    , threshold_(threshold)
{
    if (background_.format() != QImage::Format_RGB888)
        throw std::invalid_argument("the background must be RGB888");
    const std::size_t pixels = std::size_t(background_.width()) * std::size_t(background_.height());
    level_.assign(pixels, 0);
    core_.assign(pixels, 0);
    eroded_.assign(pixels, 0);
    scratch_.assign(pixels, 0);
}

const ObjectMask &ObjectFinder::find(const QImage &frame)
{
    find(frame, mask_);
    return mask_;
}

void ObjectFinder::find(const QImage &frame, ObjectMask &mask)
{
    if (frame.format() != QImage::Format_RGB888 || frame.size() != background_.size())
        throw std::invalid_argument("frame and background must be RGB888 of one size");
    const int width = frame.width();
    const int height = frame.height();
    if (mask.width_ != width || mask.height_ != height) {
        mask.width_ = width;
        mask.height_ = height;
        mask.bits_.assign(std::size_t(width) * std::size_t(height), 0);
        mask.measure(0, 0, 0, 0);
    }
    // All object pixels of the last frame lie within its bounds.
    const IntRect last = mask.bounds();
    for (int y = last.top; y < last.bottom; ++y)
        std::fill(mask.bits_.begin() + std::ptrdiff_t(mask.index(last.left, y)),
                  mask.bits_.begin() + std::ptrdiff_t(mask.index(last.right, y)), 0);
    Window strong{width, height, 0, 0};
    const int weakThreshold = threshold_ / 2;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *out = level_.data() + mask.index(0, y);
        classifyRow(frame.constScanLine(y), background_.constScanLine(y), out, width, threshold_, weakThreshold);
        const Span found = spanOf(out, 0, width, Strong);
        if (found.empty())
            continue;
        strong = {std::min(strong.left, found.first), std::min(strong.top, y), std::max(strong.right, found.end),
                  std::max(strong.bottom, y + 1)};
    }
    if (strong.left >= strong.right) {
        mask.measure(0, 0, 0, 0);
        return;
    }

    // Everything below happens within three pixels of the strong pixels.
    const Window near{std::max(0, strong.left - 3), std::max(0, strong.top - 3), std::min(width, strong.right + 3),
                      std::min(height, strong.bottom + 3)};
    // The filters read one pixel beyond the window, which may still hold
    // an earlier frame's values.
    const auto clear = [&](std::vector<std::uint8_t> &grid) {
        const int left = std::max(0, near.left - 1), right = std::min(width, near.right + 1);
        for (int y = std::max(0, near.top - 1); y < std::min(height, near.bottom + 1); ++y)
            std::fill_n(grid.data() + mask.index(left, y), right - left, 0);
    };
    clear(core_);
    clear(eroded_);
    for (int y = near.top; y < near.bottom; ++y) {
        const std::uint8_t *in = level_.data() + mask.index(0, y);
        std::uint8_t *out = core_.data() + mask.index(0, y);
        for (int x = near.left; x < near.right; ++x)
            out[x] = in[x] == Strong ? 1 : 0;
    }
    filter3x3(core_, eroded_, scratch_, width, height, near, false);

    // What the erosion leaves is the object without its specks; the rest
    // happens within three pixels of it.
    Window kept{width, height, 0, 0};
    for (int y = near.top; y < near.bottom; ++y) {
        const std::uint8_t *row = eroded_.data() + mask.index(0, y);
        const Span found = spanOf(row, near.left, near.right, 1);
        if (found.empty())
            continue;
        kept = {std::min(kept.left, found.first), std::min(kept.top, y), std::max(kept.right, found.end), y + 1};
    }
    if (kept.left >= kept.right) {
        mask.measure(0, 0, 0, 0);
        return;
    }
    const Window object{std::max(0, kept.left - 3), std::max(0, kept.top - 3), std::min(width, kept.right + 3),
                        std::min(height, kept.bottom + 3)};
    filter3x3(eroded_, mask.bits_, scratch_, width, height, object, true);
    for (int step = 0; step < 2; ++step) {
        filter3x3(mask.bits_, core_, scratch_, width, height, object, true);
        for (int y = object.top; y < object.bottom; ++y) {
            const std::uint8_t *grown = core_.data() + mask.index(0, y);
            const std::uint8_t *in = level_.data() + mask.index(0, y);
            std::uint8_t *out = mask.bits_.data() + mask.index(0, y);
            for (int x = object.left; x < object.right; ++x)
                out[x] |= grown[x] & (in[x] != 0 ? 1 : 0);
        }
    }
    mask.measure(object.left, object.top, object.right, object.bottom);
    mask.largest_ = largestPartOf(mask);
}

void ObjectMask::measure(int fromX, int fromY, int toX, int toY)
{
    bounds_ = IntRect{};
    count_ = sumX_ = sumY_ = 0;
    int left = width_, top = height_, right = 0, bottom = 0;
    for (int y = fromY; y < toY; ++y) {
        const std::uint8_t *bits = row(y);
        // Bits are 0 or 1.
        const Span found = spanOf(bits, fromX, toX, 1);
        if (found.empty())
            continue;
        // Sums without branches.
        std::int64_t count = 0, sumX = 0;
        for (int x = found.first; x < found.end; ++x) {
            count += bits[x];
            sumX += std::int64_t(bits[x]) * x;
        }
        count_ += count;
        sumX_ += sumX;
        sumY_ += count * y;
        left = std::min(left, found.first);
        right = std::max(right, found.end);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (count_ > 0)
        bounds_ = IntRect{left, top, right, bottom};
    largest_ = ObjectPart{bounds_, centre()};
}

IntPoint ObjectMask::centre() const
{
    if (count_ == 0)
        return IntPoint{};
    // Round half up, in integers, so the answer is the same everywhere.
    const auto rounded = [this](std::int64_t sum) { return static_cast<std::int32_t>((2 * sum + count_) / (2 * count_)); };
    return IntPoint{rounded(sumX_), rounded(sumY_)};
}

}  // namespace strobilo
