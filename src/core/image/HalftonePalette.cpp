#include "core/image/HalftonePalette.h"

#include "core/VectorClones.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace strobilo {

namespace {

constexpr std::array<QRgb, 10> LowStaticColors{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
    0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
};
constexpr std::array<QRgb, 10> HighStaticColors{
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
    0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr int CubeLevels = 6;
constexpr int CubeStep = 0x33;
// Four greys inside each of the five gaps between the cube's grey levels:
// films for motion analysis are often grey, and the cube alone would band
// them in steps of 51.
constexpr int GreysPerGap = 4;

int squaredDistance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// Squared distance from value v to the nearest and to the farthest point of
// the interval [low, high] along one axis.
int nearestOnAxis(int v, int low, int high)
{
    const int d = v < low ? low - v : (v > high ? v - high : 0);
    return d * d;
}

int farthestOnAxis(int v, int low, int high)
{
    const int d = std::max(std::abs(v - low), std::abs(v - high));
    return d * d;
}

constexpr int CellSide = 1 << HalftonePalette::CellBits;

// Where an entry lies nearer a colour of a cell than the closest entry so
// far, it becomes that colour's answer; dr, dg and db hold its squared
// distances from the cell's levels along each axis. Without branches, so
// that it becomes vector code.
STROBILO_VECTOR_CLONES void takeNearer(const int *__restrict dr, const int *__restrict dg, const int *__restrict db,
                                       std::uint8_t index, int *__restrict closest, std::uint8_t *__restrict answers)
{
    for (int r = 0; r < CellSide; ++r)
        for (int g = 0; g < CellSide; ++g) {
            const int base = dr[r] + dg[g];
            const int at = (r * CellSide + g) * CellSide;
            for (int b = 0; b < CellSide; ++b) {
                const int distance = base + db[b];
                const bool nearer = distance < closest[at + b];
                closest[at + b] = nearer ? distance : closest[at + b];
                answers[at + b] = nearer ? index : answers[at + b];
            }
        }
}

}  // namespace

const HalftonePalette &HalftonePalette::instance()
{
    static const HalftonePalette palette;
    return palette;
}

HalftonePalette::HalftonePalette()
{
    std::size_t next = 0;
    for (QRgb c : LowStaticColors)
        colors_[next++] = qRgb(qRed(c), qGreen(c), qBlue(c));
    for (int r = 0; r < CubeLevels; ++r)
        for (int g = 0; g < CubeLevels; ++g)
            for (int b = 0; b < CubeLevels; ++b)
                colors_[next++] = qRgb(r * CubeStep, g * CubeStep, b * CubeStep);
    for (int gap = 0; gap < CubeLevels - 1; ++gap)
        for (int i = 1; i <= GreysPerGap; ++i) {
            const int level = gap * CubeStep + (i * CubeStep) / (GreysPerGap + 1);
            colors_[next++] = qRgb(level, level, level);
        }
    for (QRgb c : HighStaticColors)
        colors_[next++] = qRgb(qRed(c), qGreen(c), qBlue(c));
    buildCandidateCells();
    learnt_ = std::make_unique<std::atomic<const std::uint8_t *>[]>(CellCount);
}

QList<QRgb> HalftonePalette::colorTable() const
{
    return QList<QRgb>(colors_.begin(), colors_.end());
}

void HalftonePalette::buildCandidateCells()
{
    constexpr int side = 1 << CellBits;
    // Distances along one axis depend only on the entry and the cell's
    // place on that axis; tabled once, a cell's distances are three sums.
    using AxisTable = std::vector<std::array<int, Size>>;
    auto axisTable = [this](int shift, auto distance) {
        AxisTable table(CellsPerAxis);
        for (int cell = 0; cell < CellsPerAxis; ++cell)
            for (int i = 0; i < Size; ++i) {
                const int v = (colors_[static_cast<std::size_t>(i)] >> shift) & 0xFF;
                table[static_cast<std::size_t>(cell)][static_cast<std::size_t>(i)] =
                    distance(v, cell * side, cell * side + side - 1);
            }
        return table;
    };
    const AxisTable nearR = axisTable(16, nearestOnAxis), nearG = axisTable(8, nearestOnAxis),
                    nearB = axisTable(0, nearestOnAxis);
    const AxisTable farR = axisTable(16, farthestOnAxis), farG = axisTable(8, farthestOnAxis),
                    farB = axisTable(0, farthestOnAxis);

    cellStart_.reserve(CellCount + 1);
    std::array<int, Size> nearest{};
    for (int cr = 0; cr < CellsPerAxis; ++cr)
        for (int cg = 0; cg < CellsPerAxis; ++cg)
            for (int cb = 0; cb < CellsPerAxis; ++cb) {
                const auto &nr = nearR[static_cast<std::size_t>(cr)], &ng = nearG[static_cast<std::size_t>(cg)],
                           &nb = nearB[static_cast<std::size_t>(cb)];
                const auto &fr = farR[static_cast<std::size_t>(cr)], &fg = farG[static_cast<std::size_t>(cg)],
                           &fb = farB[static_cast<std::size_t>(cb)];
                // No colour in the cell is farther from its nearest entry
                // than the smallest "farthest distance" of any one entry,
                // so entries whose nearest point is beyond that never win.
                int bound = std::numeric_limits<int>::max();
                for (std::size_t i = 0; i < Size; ++i) {
                    nearest[i] = nr[i] + ng[i] + nb[i];
                    bound = std::min(bound, fr[i] + fg[i] + fb[i]);
                }
                cellStart_.push_back(static_cast<std::uint32_t>(cellCandidates_.size()));
                for (int i = 0; i < Size; ++i)
                    if (nearest[static_cast<std::size_t>(i)] <= bound)
                        cellCandidates_.push_back(static_cast<std::uint8_t>(i));
            }
    cellStart_.push_back(static_cast<std::uint32_t>(cellCandidates_.size()));
}

std::uint8_t HalftonePalette::nearestIndex(QRgb rgb) const
{
    const auto cell = static_cast<std::size_t>(cellOf(rgb));
    const std::uint32_t begin = cellStart_[cell];
    const std::uint32_t end = cellStart_[cell + 1];
    std::uint8_t best = cellCandidates_[begin];
    int bestDistance = squaredDistance(rgb, colors_[best]);
    // Candidates are stored in index order, so keeping the first of equal
    // distances keeps the lowest index.
    for (std::uint32_t k = begin + 1; k < end && bestDistance > 0; ++k) {
        const std::uint8_t index = cellCandidates_[k];
        const int distance = squaredDistance(rgb, colors_[index]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

void HalftonePalette::learnColoursOf(const QImage &rgb888) const
{
    int last = -1;
    for (int y = 0; y < rgb888.height(); ++y) {
        const uchar *row = rgb888.constScanLine(y);
        for (int x = 0; x < rgb888.width(); ++x) {
            const uchar *pixel = row + 3 * x;
            const int cell = cellOf(qRgb(pixel[0], pixel[1], pixel[2]));
            if (cell != last)
                cellAnswers(cell);
            last = cell;
        }
    }
}

const std::uint8_t *HalftonePalette::learnCell(int cell) const
{
    const int per = CellsPerAxis;
    const int r0 = (cell / (per * per)) << CellBits;
    const int g0 = ((cell / per) % per) << CellBits;
    const int b0 = (cell % per) << CellBits;
    // All colours of the cell against one candidate at a time: a colour's
    // distance is the sum of three per-axis distances, tabled for the
    // cell's eight levels, so that whole rows of the cell are worked on at
    // once: about five times as fast as a lookup a colour. The
    // candidates come in index order and only a smaller distance replaces
    // an answer, so each keeps the lowest of equally close entries, as
    // nearestIndex does.
    auto answers = std::make_unique<std::uint8_t[]>(ColoursPerCell);
    std::array<int, ColoursPerCell> closest;
    closest.fill(std::numeric_limits<int>::max());
    const auto axis = [](int entryLevel, int first, int (&into)[CellSide]) {
        for (int i = 0; i < CellSide; ++i)
            into[i] = (first + i - entryLevel) * (first + i - entryLevel);
    };
    for (std::uint32_t k = cellStart_[std::size_t(cell)]; k < cellStart_[std::size_t(cell) + 1]; ++k) {
        const std::uint8_t index = cellCandidates_[k];
        const QRgb entry = colors_[index];
        int dr[CellSide], dg[CellSide], db[CellSide];
        axis(qRed(entry), r0, dr);
        axis(qGreen(entry), g0, dg);
        axis(qBlue(entry), b0, db);
        takeNearer(dr, dg, db, index, closest.data(), answers.get());
    }
    // Threads meeting a new cell at once each work it out; the first to
    // publish its answers wins, the others take those. No lock: converting
    // a picture of many new colours on every core would queue the cores
    // at it.
    const std::uint8_t *earlier = nullptr;
    if (learnt_[static_cast<std::size_t>(cell)].compare_exchange_strong(earlier, answers.get(),
                                                                        std::memory_order_acq_rel))
        return answers.release();
    return earlier;
}

HalftonePalette::~HalftonePalette()
{
    for (int cell = 0; cell < CellCount; ++cell)
        delete[] learnt_[static_cast<std::size_t>(cell)].load(std::memory_order_acquire);
}

}  // namespace strobilo
