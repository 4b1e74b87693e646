#include "core/overlay/OverlayComposer.h"

#include "core/VectorClones.h"

#include "core/image/ImageLimits.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>

namespace strobilo {

namespace {

// The labels are 10-point text, at 96 dots per inch 13 pixels, as on the strips.
constexpr int LabelDotsPerMeter = 3780;
// Space between an object's edge and its label.
constexpr int LabelMargin = 2;
constexpr int LabelRings = 8;
// Within this many rings a label waits for calm background before it
// takes a busy place.
constexpr int CalmRings = 4;
// A background pixel this far in colour (colourDistance) from its right or
// lower neighbour lies at an edge of writing or a line: about 40 levels a
// channel, far above a film's noise and a smooth scene's shading.
constexpr int BusyEdge = 120;
// How near a label may come to a busy pixel.
constexpr int BusyMargin = 1;
// How far an object may shift and still count as standing still.
constexpr int StillTolerance = 1;
const QColor LeaderColor(0, 0, 0);

// Pixels of a row looked at together for whether they hold any of the
// object: short enough to pass over the gaps of thin objects, long enough
// for vector code.
constexpr int PlacedStretch = 64;

// Calls place(from, to) for the stretches of mask row bits within
// [left, right) that hold object pixels (bytes of 1): placing leaves the
// rest of a row as it is, and thin objects leave most of it.
template <typename Place>
void forEachObjectStretch(const std::uint8_t *bits, int left, int right, Place place)
{
    const auto holdsObject = [&](int x) {
        return std::memchr(bits + x, 1, std::size_t(std::min(x + PlacedStretch, right) - x)) != nullptr;
    };
    for (int from = left; from < right;) {
        if (!holdsObject(from)) {
            from += PlacedStretch;
            continue;
        }
        int to = from + PlacedStretch;
        while (to < right && holdsObject(to))
            to += PlacedStretch;
        to = std::min(to, right);
        place(from, to);
        from = to;
    }
}

bool overlaps(const IntRect &a, const IntRect &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

IntRect movedBy(const IntRect &r, int dx, int dy)
{
    return IntRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool sameWithin(const IntRect &a, const IntRect &b, int tolerance)
{
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance
        && std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

double distance(double ax, double ay, double bx, double by)
{
    return std::hypot(ax - bx, ay - by);
}

// Whether a 0/1 map of width w holds a 1 within r: a label's place spans
// a few rows of tens of pixels, which memchr looks through at once.
bool holdsOne(const std::vector<std::uint8_t> &map, int w, const IntRect &r)
{
    const int h = int(map.size() / std::size_t(std::max(w, 1)));
    const int left = std::max(r.left, 0), right = std::min(r.right, w);
    if (left >= right)
        return false;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y)
        if (std::memchr(map.data() + std::size_t(y) * std::size_t(w) + std::size_t(left), 1, std::size_t(right - left)))
            return true;
    return false;
}

// One row of place(): each object pixel over the picture, later over
// earlier, unless below three quarters of the strength already there.
// In three passes of one width each, without branches and with unaliased
// rows, so that each becomes vector code. distance and taken: scratch of
// the row's width.
STROBILO_VECTOR_CLONES void placeRow(
    const uchar *__restrict in, const uchar *__restrict ground, const std::uint8_t *__restrict mask,
    QRgb *__restrict out, std::uint16_t *__restrict strength, std::uint8_t *__restrict covered,
    std::uint16_t *__restrict distance, std::uint8_t *__restrict taken, int from, int to)
{
    for (int x = from; x < to; ++x)
        distance[x] = static_cast<std::uint16_t>(colourDistance(in + 3 * x, ground + 3 * x));
    for (int x = from; x < to; ++x) {
        // Distances are at most 765, so three quarters of 4 x 765 fit 16 bits.
        const std::uint16_t d = distance[x];
        const std::uint16_t take = std::uint16_t((mask[x] != 0) & (std::uint16_t(4 * d) >= std::uint16_t(3 * strength[x])));
        const std::uint16_t keep = std::uint16_t(take - 1);  // all ones where the old strength stays
        strength[x] = std::uint16_t((d & ~keep) | (strength[x] & keep));
        covered[x] = std::uint8_t(covered[x] | take);
        taken[x] = std::uint8_t(take);
    }
    for (int x = from; x < to; ++x) {
        const QRgb colour = 0xff000000u | (unsigned(in[3 * x]) << 16) | (unsigned(in[3 * x + 1]) << 8) | in[3 * x + 2];
        const QRgb keep = QRgb(taken[x]) - 1u;
        out[x] = (colour & ~keep) | (out[x] & keep);
    }
}

// 1 where a background pixel meets a strong edge to its right or below,
// else 0; the last column has none to its right, and the last row, given
// itself as below, none below. Without branches, so that it becomes
// vector code.
STROBILO_VECTOR_CLONES void strongEdgeRow(const uchar *__restrict row, const uchar *__restrict below,
                                          std::uint8_t *__restrict edges, int width)
{
    for (int x = 0; x + 1 < width; ++x)
        edges[x] = std::uint8_t((colourDistance(row + 3 * x, row + 3 * x + 3) >= BusyEdge)
                                | (colourDistance(row + 3 * x, below + 3 * x) >= BusyEdge));
    if (width > 0)
        edges[width - 1] = colourDistance(row + 3 * (width - 1), below + 3 * (width - 1)) >= BusyEdge;
}

// The point of r nearest to (x, y).
QPointF nearestOf(const IntRect &r, double x, double y)
{
    return QPointF(std::clamp(x, double(r.left), double(r.right)), std::clamp(y, double(r.top), double(r.bottom)));
}

}  // namespace

OverlayComposer::OverlayComposer(const QImage &background)
    : background_(background)
    , picture_(requireAllocated(background.convertToFormat(QImage::Format_RGB32), background.size()))
    , pictureBits_(picture_.bits())
    , strength_(std::size_t(background.width()) * std::size_t(background.height()), 0)
    , covered_(strength_.size(), 0)
    // The busy background depends on nothing placed: it is worked out
    // while the objects are.
    , busyToCome_(std::async(std::launch::async, busyGround, background_))
{
    picture_.setDotsPerMeterX(LabelDotsPerMeter);
    picture_.setDotsPerMeterY(LabelDotsPerMeter);
}

void OverlayComposer::place(const QImage &frame, const ObjectMask &mask, const QString &timeText)
{
    if (frame.size() != picture_.size() || mask.width() != picture_.width() || mask.height() != picture_.height())
        throw std::invalid_argument("frame, mask and picture differ in size");
    if (mask.empty())
        return;
    // The picture may have been shared since it was last placed on.
    pictureBits_ = picture_.bits();
    const IntRect b = mask.bounds();
    placeRows(frame, 0, mask, b.top, b.bottom, b.left, b.right);
    markObject(mask, timeText);
}

void OverlayComposer::placeRows(const QImage &rows, int firstRow, const ObjectMask &mask, int top, int bottom,
                                int left, int right)
{
    if (rows.format() != QImage::Format_RGB888 || rows.width() != picture_.width() || firstRow > top
        || bottom - firstRow > rows.height() || mask.width() != picture_.width()
        || mask.height() != picture_.height() || top < 0 || bottom > picture_.height())
        throw std::invalid_argument("rows, mask and picture differ in size");
    const int width = picture_.width();
    const qsizetype pictureStride = picture_.bytesPerLine();
    std::vector<std::uint16_t> distance(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> taken(static_cast<std::size_t>(width));
    for (int y = top; y < bottom; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width);
        const std::uint8_t *bits = mask.row(y);
        forEachObjectStretch(bits, left, right, [&](int from, int to) {
            placeRow(rows.constScanLine(y - firstRow), background_.constScanLine(y), bits,
                     reinterpret_cast<QRgb *>(pictureBits_ + y * pictureStride), strength_.data() + row,
                     covered_.data() + row, distance.data(), taken.data(), from, to);
        });
    }
}

void OverlayComposer::markObject(const ObjectMask &mask, const QString &timeText)
{
    if (mask.empty())
        return;
    const ObjectPart &named = mask.largestPart();
    placed_.push_back({named.centre, named.bounds, timeText});
}

bool OverlayComposer::coversObject(const IntRect &r) const
{
    return holdsOne(covered_, picture_.width(), r);
}

std::vector<std::uint8_t> OverlayComposer::busyGround(const QImage &background)
{
    const int w = background.width();
    const int h = background.height();
    std::vector<std::uint8_t> busy(std::size_t(w) * std::size_t(h), 0);
    std::vector<std::uint8_t> edgesAbove(std::size_t(w), 0), edges(std::size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        const uchar *row = background.constScanLine(y);
        strongEdgeRow(row, y + 1 < h ? background.constScanLine(y + 1) : row, edges.data(), w);
        // Both sides of each edge are busy: the pixel at it and the one to
        // its right or below.
        std::uint8_t *out = busy.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = edges[std::size_t(x)] | (x > 0 ? edges[std::size_t(x) - 1] : 0) | edgesAbove[std::size_t(x)];
        std::swap(edges, edgesAbove);
    }
    return busy;
}

bool OverlayComposer::coversBusyGround(const IntRect &r) const
{
    const IntRect near{r.left - BusyMargin, r.top - BusyMargin, r.right + BusyMargin, r.bottom + BusyMargin};
    return holdsOne(busy_, background_.width(), near);
}

std::vector<OverlayComposer::Placed> OverlayComposer::stillSpans() const
{
    std::vector<Placed> spans;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= placed_.size(); ++i) {
        if (i < placed_.size() && sameWithin(placed_[i].bounds, placed_[first].bounds, StillTolerance))
            continue;
        Placed span = placed_[first];
        if (i - 1 > first)
            span.text = placed_[first].text.trimmed() + QChar(0x2013) + placed_[i - 1].text.trimmed();
        spans.push_back(span);
        first = i;
    }
    return spans;
}

void OverlayComposer::markTimes(const LabelDrawing &labels, QRgb boxColor)
{
    if (!labels.extent)
        throw std::invalid_argument("time marks need the labels' extent");
    if (busyToCome_.valid())
        busy_ = busyToCome_.get();
    marks_.clear();
    const IntRect inside{0, 0, picture_.width(), picture_.height()};
    const std::vector<Placed> spans = stillSpans();
    std::vector<IntRect> taken = reserved_;
    QPainter painter(&picture_);
    prepareLabelPainter(painter, boxColor);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const Placed &object = spans[k];
        // The label's extent drawn at the origin: where it reaches from its
        // reference point.
        const IntRect shape = labels.extent(0, 0, 0, object.text);
        const int w = shape.right - shape.left;
        const int h = shape.bottom - shape.top;
        const IntPoint c = object.centre;
        const IntRect &b = object.bounds;
        // How far a place lies from the nearest other position: the larger,
        // the better it names this object alone.
        const auto clearance = [&](const IntRect &r) {
            const double x = (r.left + r.right) / 2.0;
            const double y = (r.top + r.bottom) / 2.0;
            double nearest = 1e18;
            for (std::size_t other = 0; other < spans.size(); ++other)
                if (other != k)
                    nearest = std::min(nearest, distance(x, y, spans[other].centre.x, spans[other].centre.y));
            return nearest;
        };
        // A place nearer this object than any other names it unmistakably.
        const auto namesItsOwn = [&](const IntRect &r) {
            return distance((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, c.x, c.y) < clearance(r);
        };
        const auto free = [&](const IntRect &r) {
            return r.left >= inside.left && r.top >= inside.top && r.right <= inside.right && r.bottom <= inside.bottom
                && !coversObject(r)
                && std::none_of(taken.begin(), taken.end(), [&](const IntRect &t) { return overlaps(r, t); });
        };
        // The nearest ring with a place that names this object alone over
        // calm background; failing that within CalmRings, the nearest ring
        // with a place that names it alone; failing that, the nearest ring
        // with any free place, over calm background if there is one. Within
        // a ring, the place farthest from the other positions.
        struct Choice {
            std::optional<IntRect> place;
            int ring = 0;
            void offer(const IntRect &r, int atRing, const std::function<double(const IntRect &)> &score)
            {
                if (!place || (atRing == ring && score(r) > score(*place))) {
                    place = r;
                    ring = atRing;
                }
            }
        };
        Choice calm, own, calmOther, other;
        // Of the places that name no object alone, the first found.
        const auto first = [](const IntRect &) { return 0.0; };
        for (int ring = 0; ring < LabelRings; ++ring) {
            const int gap = LabelMargin + ring * h;
            // Right, left, above, below the object, then the four corners.
            const IntRect places[] = {
                {b.right + gap, c.y - h / 2, b.right + gap + w, c.y - h / 2 + h},
                {b.left - gap - w, c.y - h / 2, b.left - gap, c.y - h / 2 + h},
                {c.x - w / 2, b.top - gap - h, c.x - w / 2 + w, b.top - gap},
                {c.x - w / 2, b.bottom + gap, c.x - w / 2 + w, b.bottom + gap + h},
                {b.right + gap, b.top - gap - h, b.right + gap + w, b.top - gap},
                {b.left - gap - w, b.top - gap - h, b.left - gap, b.top - gap},
                {b.right + gap, b.bottom + gap, b.right + gap + w, b.bottom + gap + h},
                {b.left - gap - w, b.bottom + gap, b.left - gap, b.bottom + gap + h},
            };
            for (const IntRect &place : places) {
                if (!free(place))
                    continue;
                if (!namesItsOwn(place))
                    (coversBusyGround(place) ? other : calmOther).offer(place, ring, first);
                else if (!coversBusyGround(place))
                    calm.offer(place, ring, clearance);
                else
                    own.offer(place, ring, clearance);
            }
            if (calm.place || (own.place && ring + 1 >= CalmRings))
                break;
        }
        const Choice &choice = calm.place ? calm : own.place ? own : calmOther.place ? calmOther : other;
        if (choice.place) {
            const IntRect *best = &*choice.place;
            const int ring = choice.ring;
            taken.push_back(*best);
            marks_.push_back({b, *best, object.text});
            if (ring > 0) {
                // A thin line from the object to its label, which had to move away.
                const QPointF labelMiddle((best->left + best->right) / 2.0, (best->top + best->bottom) / 2.0);
                const QPointF onObject = nearestOf(b, labelMiddle.x(), labelMiddle.y());
                const QPointF onLabel = nearestOf(*best, onObject.x(), onObject.y());
                painter.save();
                painter.setPen(QPen(LeaderColor, 1));
                painter.drawLine(onObject, onLabel);
                painter.restore();
            }
            const IntRect at = movedBy(*best, -shape.left, -shape.top);
            painter.save();
            labels.paint(painter, at.left, at.top, 0, object.text);
            painter.restore();
        }
    }
}

std::optional<IntRect> OverlayComposer::drawScaleBar(const ScaleBar &bar, QRgb boxColor)
{
    const IntRect box = scaleBarBox(bar);
    const int w = picture_.width();
    const int h = picture_.height();
    if (box.right > w || box.bottom > h)
        return std::nullopt;
    const IntRect corners[] = {
        movedBy(box, 0, h - box.bottom),
        movedBy(box, w - box.right, h - box.bottom),
        box,
        movedBy(box, w - box.right, 0),
    };
    const IntRect *chosen = std::find_if(std::begin(corners), std::end(corners),
                                         [&](const IntRect &r) { return !coversObject(r); });
    const IntRect at = chosen == std::end(corners) ? corners[0] : *chosen;
    QPainter painter(&picture_);
    strobilo::drawScaleBar(painter, bar, at.left, at.top, boxColor);
    reserved_.push_back(at);
    return at;
}

void OverlayComposer::drawCrosses(const std::vector<QPointF> &positions)
{
    // Each colour chosen by the picture without crosses, so that crosses
    // over each other do not change each other's colour.
    const QRect inside = picture_.rect();
    std::vector<std::pair<std::vector<QPoint>, QRgb>> crosses;
    for (const QPointF &position : positions) {
        const int x = int(std::floor(position.x()));
        const int y = int(std::floor(position.y()));
        std::vector<QPoint> pixels;
        for (int d = -CrossArm; d <= CrossArm; ++d) {
            pixels.emplace_back(x + d, y);
            if (d != 0)
                pixels.emplace_back(x, y + d);
        }
        std::erase_if(pixels, [&](const QPoint &p) { return !inside.contains(p); });
        if (pixels.empty())
            continue;
        int sum[3] = {0, 0, 0};
        for (const QPoint &p : pixels) {
            const QRgb c = picture_.pixel(p);
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
        }
        const int n = int(pixels.size());
        const auto farness = [&](QRgb c) {
            return std::abs(qRed(c) * n - sum[0]) + std::abs(qGreen(c) * n - sum[1]) + std::abs(qBlue(c) * n - sum[2]);
        };
        const QRgb colour = *std::max_element(std::begin(CrossColours), std::end(CrossColours),
                                              [&](QRgb a, QRgb b) { return farness(a) < farness(b); });
        crosses.emplace_back(std::move(pixels), colour);
    }
    for (const auto &[pixels, colour] : crosses)
        for (const QPoint &p : pixels)
            picture_.setPixel(p, colour);
}

}  // namespace strobilo
