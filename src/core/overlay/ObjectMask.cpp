#include "core/overlay/ObjectMask.h"

#include "core/VectorClones.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace strobilo {

namespace {

constexpr std::uint8_t Weak = 1;    // farther than half the threshold
constexpr std::uint8_t Strong = 2;  // farther than the threshold

// Strong, Weak or 0 for each pixel of a row, by its distance from the
// background; without branches, so that it becomes vector code.
STROBILO_VECTOR_CLONES void classifyRow(const uchar *__restrict frame, const uchar *__restrict background,
                                        std::uint8_t *__restrict level, int width, int threshold, int weakThreshold)
{
    // Distances and thresholds in 16 bits, twice as many to a vector as in
    // 32: a distance is at most 765, and a threshold beyond either end
    // compares as the end does.
    const auto in16 = [](int value) { return static_cast<std::int16_t>(std::clamp(value, -1, 765)); };
    const std::int16_t strong = in16(threshold), weak = in16(weakThreshold);
    for (int x = 0; x < width; ++x) {
        const auto d = static_cast<std::int16_t>(colourDistance(frame + 3 * x, background + 3 * x));
        level[x] = static_cast<std::uint8_t>((d > strong) + (d > weak));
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
STROBILO_VECTOR_CLONES void distanceRow(
    const uchar *__restrict frame, const uchar *__restrict background, std::uint16_t *__restrict distances, int width)
{
    for (int x = 0; x < width; ++x)
        distances[x] = static_cast<std::uint16_t>(colourDistance(frame + 3 * x, background + 3 * x));
}

// The filters' row loops: unaliased, so that they become vector code.

// out = a | b | c over n bytes.
STROBILO_VECTOR_CLONES void either3(const std::uint8_t *__restrict a, const std::uint8_t *__restrict b,
                                    const std::uint8_t *__restrict c, std::uint8_t *__restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = a[x] | b[x] | c[x];
}

// out = a & b & c over n bytes.
STROBILO_VECTOR_CLONES void all3(const std::uint8_t *__restrict a, const std::uint8_t *__restrict b,
                                 const std::uint8_t *__restrict c, std::uint8_t *__restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = a[x] & b[x] & c[x];
}

// out = kept | ((a | b | c) & level != 0): a grown row, its growth held to
// the pixels farther than half the threshold.
STROBILO_VECTOR_CLONES void grownInto(const std::uint8_t *__restrict kept, const std::uint8_t *__restrict a,
                                      const std::uint8_t *__restrict b, const std::uint8_t *__restrict c,
                                      const std::uint8_t *__restrict level, std::uint8_t *__restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = std::uint8_t(kept[x] | ((a[x] | b[x] | c[x]) & (level[x] != 0 ? 1 : 0)));
}

// 1 for the strong pixels of a row of levels, else 0.
STROBILO_VECTOR_CLONES void strongOf(const std::uint8_t *__restrict level, std::uint8_t *__restrict out, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = level[x] >> 1;
}

bool holdsOne(const std::uint8_t *row, std::size_t n)
{
    return std::memchr(row, 1, n) != nullptr;
}

// The last rows of one step of the filters: each with a zero byte on
// either side, so that a row's neighbours along it need no test at the
// picture's edges, and whether it holds any 1 (a row without is all 0, so
// that empty rows cost nothing). Rows beyond the picture read as 0.
class RowRing {
public:
    static constexpr int Rows = 8;  // a power of two above the filters' reach

    void reset(int width, int height)
    {
        width_ = width;
        height_ = height;
        bytes_.assign(std::size_t(Rows + 1) * std::size_t(width + 2), 0);
        any_.fill(false);
    }
    std::uint8_t *row(int y) { return start(y & (Rows - 1)); }
    // Row y to read, or a row of 0 beyond the picture.
    const std::uint8_t *rowOrZero(int y) { return y < 0 || y >= height_ ? start(Rows) : row(y); }
    bool any(int y) const { return y >= 0 && y < height_ && any_[std::size_t(y & (Rows - 1))]; }
    void written(int y, bool any) { any_[std::size_t(y & (Rows - 1))] = any; }
    void clear(int y)
    {
        if (any_[std::size_t(y & (Rows - 1))])
            std::memset(row(y), 0, std::size_t(width_));
        written(y, false);
    }
    // Row y dilated along itself into into's row y.
    void dilateAlong(int y, RowRing &into)
    {
        if (!any(y)) {
            into.clear(y);
            return;
        }
        const std::uint8_t *in = row(y);
        either3(in - 1, in, in + 1, into.row(y), width_);
        into.written(y, true);
    }

private:
    std::uint8_t *start(int slot) { return bytes_.data() + std::size_t(slot) * std::size_t(width_ + 2) + 1; }

    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::array<bool, Rows> any_{};
};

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
    for (int y = 0; y < frame.height(); ++y) {
        distanceRow(frame.constScanLine(y), background.constScanLine(y), distances.data(), width);
        for (int x = 0; x < width; ++x)
            ++counts_[std::size_t(x) % Histograms * Distances + distances[std::size_t(x)]];
    }
    total_ += std::int64_t(width) * frame.height();
}

void NoiseLevel::add(const NoiseLevel &other)
{
    for (std::size_t i = 0; i < counts_.size(); ++i)
        counts_[i] += other.counts_[i];
    total_ += other.total_;
}

int NoiseLevel::threshold() const
{
    const auto count = [&](int distance) {
        std::int64_t sum = 0;
        for (std::size_t h = 0; h < Histograms; ++h)
            sum += counts_[h * Distances + std::size_t(distance)];
        return sum;
    };
    std::int64_t seen = 0;
    int median = 0;
    while (median < 765 && 2 * (seen + count(median)) <= total_)
        seen += count(median++);
    return std::max(MinAutomaticThreshold, 4 * median);
}

// The rows of each step of the filters, from the pixels' levels to the
// object grown twice, and the rows between steps.
struct ObjectFinder::Steps {
    RowRing level;         // Strong, Weak or 0, each row written whole
    RowRing erodedAlong;   // the strong pixels eroded along their rows
    RowRing openedAlong;   // the eroded pixels dilated along their rows
    RowRing opened;        // the opening: no specks left
    RowRing grownAlong[2]; // the object so far dilated along its rows
    RowRing grown;         // the object grown once
    std::vector<std::uint8_t> strong, eroded;  // one row each, with a 0 on either side
};

ObjectFinder::ObjectFinder(QImage background, int threshold)
    : background_(std::move(background))
    , threshold_(threshold)
    , steps_(std::make_unique<Steps>())
{
    if (background_.format() != QImage::Format_RGB888)
        throw std::invalid_argument("the background must be RGB888");
    const int width = background_.width(), height = background_.height();
    for (RowRing *ring : {&steps_->level, &steps_->erodedAlong, &steps_->openedAlong, &steps_->opened,
                          &steps_->grownAlong[0], &steps_->grownAlong[1], &steps_->grown})
        ring->reset(width, height);
    steps_->strong.assign(std::size_t(width) + 2, 0);
    steps_->eroded.assign(std::size_t(width) + 2, 0);
}

ObjectFinder::~ObjectFinder() = default;
ObjectFinder::ObjectFinder(ObjectFinder &&) noexcept = default;
ObjectFinder &ObjectFinder::operator=(ObjectFinder &&) noexcept = default;

const ObjectMask &ObjectFinder::find(const QImage &frame)
{
    find(frame, mask_);
    return mask_;
}

// The filters go down the picture a row at a time, each step a few rows
// behind the one before, so that the rows they work on stay in the
// processor's cache: the levels of row y, the erosion along it, the
// erosion across rows and the dilation along them for row y - 1, the
// opening for row y - 2, the first growth for y - 3, the second for y - 4,
// which is the mask's row. Each filter treats what lies beyond the picture
// as 0.
void ObjectFinder::find(const QImage &frame, ObjectMask &mask)
{
    if (frame.format() != QImage::Format_RGB888 || frame.size() != background_.size())
        throw std::invalid_argument("frame and background must be RGB888 of one size");
    WholeFrameRows rows(frame);
    find(rows, mask);
}

void ObjectFinder::find(FrameRows &rows, ObjectMask &mask)
{
    const int width = background_.width();
    const int height = background_.height();
    if (mask.width_ != width || mask.height_ != height) {
        mask.width_ = width;
        mask.height_ = height;
        mask.bits_.assign(std::size_t(width) * std::size_t(height), 0);
        mask.measure(0, 0, 0, 0);
    }
    // All object pixels of the last frame lie within its bounds.
    const IntRect last = mask.bounds();
    Steps &s = *steps_;
    const int weakThreshold = threshold_ / 2;
    const std::size_t rowBytes = static_cast<std::size_t>(std::max(width, 0));
    std::uint8_t *const strong = s.strong.data() + 1;
    std::uint8_t *const eroded = s.eroded.data() + 1;
    int top = height, bottom = 0;
    for (int y = 0; y < height + 4; ++y) {
        if (const int r = y; r < height) {
            std::uint8_t *level = s.level.row(r);
            classifyRow(rows.row(r), background_.constScanLine(r), level, width, threshold_, weakThreshold);
            if (!std::memchr(level, Strong, rowBytes)) {
                s.erodedAlong.clear(r);
            } else {
                strongOf(level, strong, width);
                all3(strong - 1, strong, strong + 1, s.erodedAlong.row(r), width);
                s.erodedAlong.written(r, holdsOne(s.erodedAlong.row(r), rowBytes));
            }
        }
        // Nothing survives the erosion in the picture's first and last rows.
        if (const int r = y - 1; r >= 0 && r < height) {
            if (r == 0 || r + 1 == height || !s.erodedAlong.any(r - 1) || !s.erodedAlong.any(r)
                || !s.erodedAlong.any(r + 1)) {
                s.openedAlong.clear(r);
            } else {
                all3(s.erodedAlong.row(r - 1), s.erodedAlong.row(r), s.erodedAlong.row(r + 1), eroded, width);
                if (holdsOne(eroded, rowBytes)) {
                    either3(eroded - 1, eroded, eroded + 1, s.openedAlong.row(r), width);
                    s.openedAlong.written(r, true);
                } else {
                    s.openedAlong.clear(r);
                }
            }
        }
        if (const int r = y - 2; r >= 0 && r < height) {
            if (!s.openedAlong.any(r - 1) && !s.openedAlong.any(r) && !s.openedAlong.any(r + 1)) {
                s.opened.clear(r);
            } else {
                either3(s.openedAlong.rowOrZero(r - 1), s.openedAlong.rowOrZero(r), s.openedAlong.rowOrZero(r + 1),
                        s.opened.row(r), width);
                s.opened.written(r, true);
            }
            s.opened.dilateAlong(r, s.grownAlong[0]);
        }
        // Each growth: the object so far, and its neighbours across rows
        // and along them that are farther than half the threshold.
        const auto grow = [&](int r, RowRing &from, RowRing &along, RowRing &into) {
            if (!from.any(r) && !along.any(r - 1) && !along.any(r) && !along.any(r + 1)) {
                into.clear(r);
                return;
            }
            grownInto(from.row(r), along.rowOrZero(r - 1), along.rowOrZero(r), along.rowOrZero(r + 1),
                      s.level.row(r), into.row(r), width);
            into.written(r, holdsOne(into.row(r), rowBytes));
        };
        if (const int r = y - 3; r >= 0 && r < height) {
            grow(r, s.opened, s.grownAlong[0], s.grown);
            s.grown.dilateAlong(r, s.grownAlong[1]);
        }
        if (const int r = y - 4; r >= 0 && r < height) {
            const bool any = s.grown.any(r) || s.grownAlong[1].any(r - 1) || s.grownAlong[1].any(r)
                || s.grownAlong[1].any(r + 1);
            std::uint8_t *out = mask.bits_.data() + mask.index(0, r);
            if (any) {
                grownInto(s.grown.row(r), s.grownAlong[1].rowOrZero(r - 1), s.grownAlong[1].rowOrZero(r),
                          s.grownAlong[1].rowOrZero(r + 1), s.level.row(r), out, width);
                top = std::min(top, r);
                bottom = r + 1;
            } else if (r >= last.top && r < last.bottom) {
                std::fill(out + last.left, out + last.right, 0);
            }
        }
    }
    mask.measure(0, std::min(top, bottom), width, bottom);
    if (!mask.empty())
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
