#include "core/overlay/ObjectMask.h"

#include "core/VectorClones.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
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

// The parts that runs of object pixels join into, by union-find: a part's
// root is its member reached first, as joining keeps the lower index.
std::size_t rootOf(std::vector<std::size_t> &parent, std::size_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

void join(std::vector<std::size_t> &parent, std::size_t a, std::size_t b)
{
    a = rootOf(parent, a);
    b = rootOf(parent, b);
    if (a != b)
        parent[std::max(a, b)] = std::min(a, b);
}

// Calls touch(p, r) for each run p of a row that touches run r of the row
// below, where they overlap or meet at a corner; both rows' runs in order
// along them, above(i) and below(i) the i-th of each.
template <typename Above, typename Below, typename Touch>
void forEachTouching(std::size_t aboveCount, Above above, std::size_t belowCount, Below below, Touch touch)
{
    std::size_t first = 0;
    for (std::size_t r = 0; r < belowCount; ++r) {
        while (first < aboveCount && above(first).right < below(r).left)
            ++first;
        for (std::size_t p = first; p < aboveCount && above(p).left <= below(r).right; ++p)
            touch(p, r);
    }
}

// The last rows of one step of the filters: each with a zero byte on
// either side, so that a row's neighbours along it need no test at the
// picture's edges, and whether it holds any 1 (a row without is all 0, so
// that empty rows cost nothing). Rows beyond those worked on (the
// picture's, or a band's and its reach) read as 0.
class RowRing {
public:
    static constexpr int Rows = 8;  // a power of two above the filters' reach

    void reset(int width)
    {
        width_ = width;
        bytes_.assign(std::size_t(Rows + 1) * std::size_t(width + 2), 0);
        any_.fill(false);
    }
    void workOn(int first, int end)
    {
        first_ = first;
        end_ = end;
    }
    std::uint8_t *row(int y) { return start(y & (Rows - 1)); }
    // Row y to read, or a row of 0 beyond the rows worked on.
    const std::uint8_t *rowOrZero(int y) { return y < first_ || y >= end_ ? start(Rows) : row(y); }
    bool any(int y) const { return y >= first_ && y < end_ && any_[std::size_t(y & (Rows - 1))]; }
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

    int width_ = 0, first_ = 0, end_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::array<bool, Rows> any_{};
};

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

    std::array<RowRing *, 7> rings()
    {
        return {&level, &erodedAlong, &openedAlong, &opened, &grownAlong[0], &grownAlong[1], &grown};
    }
};

ObjectFinder::ObjectFinder(QImage background, int threshold)
    : background_(std::move(background))
    , threshold_(threshold)
    , steps_(std::make_unique<Steps>())
{
    if (background_.format() != QImage::Format_RGB888)
        throw std::invalid_argument("the background must be RGB888");
    const int width = background_.width();
    for (RowRing *ring : steps_->rings())
        ring->reset(width);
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
    prepare(mask);
    std::vector<FoundBand> found(1);
    findBand(frame, 0, mask, 0, background_.height(), found.front());
    settleFound(mask, found);
}

void ObjectFinder::prepare(ObjectMask &mask) const
{
    const int width = background_.width();
    const int height = background_.height();
    if (mask.width_ != width || mask.height_ != height) {
        mask.width_ = width;
        mask.height_ = height;
        mask.bits_.assign(std::size_t(width) * std::size_t(height), 0);
        settleFound(mask, {});
    }
}

void FoundBand::Part::add(const Part &other)
{
    bounds = count == 0 ? other.bounds
                        : IntRect{std::min(bounds.left, other.bounds.left), std::min(bounds.top, other.bounds.top),
                                  std::max(bounds.right, other.bounds.right),
                                  std::max(bounds.bottom, other.bounds.bottom)};
    count += other.count;
    sumX += other.sumX;
    sumY += other.sumY;
}

// Found by runs: each row's runs of object pixels joined with the runs
// above that touch them (union-find), the parts' sums gathered per run.
void FoundBand::gather(const ObjectMask &mask, int top, int bottom)
{
    top_ = top;
    bottom_ = bottom;
    count_ = 0;
    left_ = mask.width();
    right_ = 0;
    parts_.clear();
    firstRuns_.clear();
    lastRuns_.clear();
    runs_.clear();
    parent_.clear();
    const int width = mask.width();
    std::size_t above = 0, aboveEnd = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t *row = mask.row(y);
        const std::size_t begin = runs_.size();
        // Mask bytes are 0 or 1: memchr finds where runs start and end,
        // many bytes at a time.
        for (int x = 0; x < width;) {
            const auto *start = static_cast<const std::uint8_t *>(std::memchr(row + x, 1, std::size_t(width - x)));
            if (!start)
                break;
            const auto *zero = static_cast<const std::uint8_t *>(std::memchr(start, 0, std::size_t(row + width - start)));
            const std::uint8_t *end = zero ? zero : row + width;
            runs_.push_back({y, int(start - row), int(end - row)});
            parent_.push_back(parent_.size());
            x = int(end - row);
        }
        forEachTouching(
            aboveEnd - above, [&](std::size_t i) { return runs_[above + i]; }, runs_.size() - begin,
            [&](std::size_t i) { return runs_[begin + i]; },
            [&](std::size_t p, std::size_t r) { join(parent_, above + p, begin + r); });
        above = begin;
        aboveEnd = runs_.size();
    }
    // Parts numbered in the order of their roots, each run's root no later
    // than the run.
    partOf_.resize(runs_.size());
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const std::size_t r = rootOf(parent_, i);
        if (r == i) {
            partOf_[i] = parts_.size();
            parts_.emplace_back();
        } else {
            partOf_[i] = partOf_[r];
        }
        const Run &run = runs_[i];
        const std::int64_t length = run.right - run.left;
        parts_[partOf_[i]].add(Part{length, (std::int64_t(run.left) + run.right - 1) * length / 2,
                                   std::int64_t(run.y) * length, IntRect{run.left, run.y, run.right, run.y + 1}});
        count_ += length;
        left_ = std::min(left_, run.left);
        right_ = std::max(right_, run.right);
        if (run.y == top)
            firstRuns_.push_back({run.left, run.right, partOf_[i]});
        if (run.y == bottom - 1)
            lastRuns_.push_back({run.left, run.right, partOf_[i]});
    }
}

// The bands' parts joined where runs of one band's last row touch runs of
// the next band's first row, as within a band.
void ObjectFinder::settleFound(ObjectMask &mask, const std::vector<FoundBand> &bands)
{
    std::vector<FoundBand::Part> parts;
    std::vector<std::size_t> offsets;
    for (const FoundBand &band : bands) {
        offsets.push_back(parts.size());
        parts.insert(parts.end(), band.parts_.begin(), band.parts_.end());
    }
    std::vector<std::size_t> parent(parts.size());
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    for (std::size_t b = 1; b < bands.size(); ++b) {
        const FoundBand &upper = bands[b - 1], &lower = bands[b];
        if (upper.bottom_ != lower.top_)
            throw std::invalid_argument("a mask's bands follow one another");
        forEachTouching(
            upper.lastRuns_.size(), [&](std::size_t i) { return upper.lastRuns_[i]; }, lower.firstRuns_.size(),
            [&](std::size_t i) { return lower.firstRuns_[i]; },
            [&](std::size_t p, std::size_t r) {
                join(parent, offsets[b - 1] + upper.lastRuns_[p].part, offsets[b] + lower.firstRuns_[r].part);
            });
    }
    std::vector<FoundBand::Part> joined(parts.size());
    FoundBand::Part all;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        joined[rootOf(parent, i)].add(parts[i]);
        all.add(parts[i]);
    }
    mask.count_ = all.count;
    mask.sumX_ = all.sumX;
    mask.sumY_ = all.sumY;
    mask.bounds_ = all.count > 0 ? all.bounds : IntRect{};
    mask.largest_ = ObjectPart{mask.bounds_, mask.centre()};
    // Where parts are equally large, the one reached first row by row wins.
    std::int64_t bestCount = 0;
    for (const FoundBand::Part &s : joined)
        if (s.count > bestCount) {
            bestCount = s.count;
            mask.largest_ = ObjectPart{s.bounds, IntPoint{int((s.sumX + s.count / 2) / s.count),
                                                          int((s.sumY + s.count / 2) / s.count)}};
        }
}

// Each step works on the band's rows and its reach, within which every
// row a mask row depends on is made from rows of the frame.
void ObjectFinder::findBand(const QImage &rows, int firstRow, ObjectMask &mask, int top, int bottom,
                            FoundBand &found)
{
    const int width = background_.width();
    const int height = background_.height();
    const int first = std::max(0, top - BandReach), end = std::min(height, bottom + BandReach);
    if (mask.width_ != width || mask.height_ != height || top < 0 || bottom > height || top > bottom
        || rows.format() != QImage::Format_RGB888 || rows.width() != width || firstRow > first
        || end - firstRow > rows.height())
        throw std::invalid_argument("a band's rows lie within a frame of the background's size");
    // All object pixels of the last frame lie within its bounds.
    const IntRect last = mask.bounds();
    Steps &s = *steps_;
    for (RowRing *ring : s.rings())
        ring->workOn(first, end);
    const int weakThreshold = threshold_ / 2;
    const std::size_t rowBytes = static_cast<std::size_t>(std::max(width, 0));
    std::uint8_t *const strong = s.strong.data() + 1;
    std::uint8_t *const eroded = s.eroded.data() + 1;
    const auto worksOn = [&](int r) { return r >= first && r < end; };
    for (int y = first; y < end + 4; ++y) {
        if (const int r = y; worksOn(r)) {
            std::uint8_t *level = s.level.row(r);
            classifyRow(rows.constScanLine(r - firstRow), background_.constScanLine(r), level, width, threshold_, weakThreshold);
            if (!std::memchr(level, Strong, rowBytes)) {
                s.erodedAlong.clear(r);
            } else {
                strongOf(level, strong, width);
                all3(strong - 1, strong, strong + 1, s.erodedAlong.row(r), width);
                s.erodedAlong.written(r, holdsOne(s.erodedAlong.row(r), rowBytes));
            }
        }
        // Nothing survives the erosion in the picture's first and last rows.
        if (const int r = y - 1; worksOn(r)) {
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
        if (const int r = y - 2; worksOn(r)) {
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
        if (const int r = y - 3; worksOn(r)) {
            grow(r, s.opened, s.grownAlong[0], s.grown);
            s.grown.dilateAlong(r, s.grownAlong[1]);
        }
        if (const int r = y - 4; r >= top && r < bottom) {
            const bool any = s.grown.any(r) || s.grownAlong[1].any(r - 1) || s.grownAlong[1].any(r)
                || s.grownAlong[1].any(r + 1);
            std::uint8_t *out = mask.bits_.data() + mask.index(0, r);
            if (any) {
                grownInto(s.grown.row(r), s.grownAlong[1].rowOrZero(r - 1), s.grownAlong[1].rowOrZero(r),
                          s.grownAlong[1].rowOrZero(r + 1), s.level.row(r), out, width);
            } else if (r >= last.top && r < last.bottom) {
                std::fill(out + last.left, out + last.right, 0);
            }
        }
    }
    found.gather(mask, top, bottom);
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
