#include "core/overlay/OverlayComposer.h"

#include "core/image/ImageLimits.h"

#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace strobilo {

namespace {

// The labels are 10-point text, at 96 dots per inch 13 pixels, as on the strips.
constexpr int LabelDotsPerMeter = 3780;
// Space between an object's edge and its label.
constexpr int LabelMargin = 2;
constexpr int LabelRings = 4;

bool overlaps(const IntRect &a, const IntRect &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

IntRect movedBy(const IntRect &r, int dx, int dy)
{
    return IntRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

OverlayComposer::OverlayComposer(const QImage &background)
    : background_(background)
    , picture_(requireAllocated(background.convertToFormat(QImage::Format_RGB32), background.size()))
    , strength_(std::size_t(background.width()) * std::size_t(background.height()), 0)
    , covered_(strength_.size(), 0)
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
    const IntRect b = mask.bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        const uchar *in = frame.constScanLine(y);
        const uchar *ground = background_.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(picture_.scanLine(y));
        const std::size_t row = std::size_t(y) * std::size_t(picture_.width());
        for (int x = b.left; x < b.right; ++x) {
            if (!mask.contains(x, y))
                continue;
            // Later over earlier, unless below three quarters of its strength.
            const int strength = colourDistance(in + 3 * x, ground + 3 * x);
            if (4 * strength < 3 * strength_[row + std::size_t(x)])
                continue;
            out[x] = qRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
            strength_[row + std::size_t(x)] = static_cast<std::uint16_t>(strength);
            covered_[row + std::size_t(x)] = 1;
        }
    }
    placed_.push_back({mask.centre(), b, timeText});
}

void OverlayComposer::sumObjectPixels()
{
    const int w = picture_.width();
    const int h = picture_.height();
    coveredSums_.assign(std::size_t(w + 1) * std::size_t(h + 1), 0);
    const auto at = [w](int x, int y) { return std::size_t(y) * std::size_t(w + 1) + std::size_t(x); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            coveredSums_[at(x + 1, y + 1)] = covered_[std::size_t(y) * std::size_t(w) + std::size_t(x)]
                + coveredSums_[at(x, y + 1)] + coveredSums_[at(x + 1, y)] - coveredSums_[at(x, y)];
}

bool OverlayComposer::coversObject(const IntRect &r) const
{
    const int w = picture_.width();
    const auto at = [w](int x, int y) { return std::size_t(y) * std::size_t(w + 1) + std::size_t(x); };
    return coveredSums_[at(r.right, r.bottom)] - coveredSums_[at(r.left, r.bottom)] - coveredSums_[at(r.right, r.top)]
        + coveredSums_[at(r.left, r.top)]
        > 0;
}

void OverlayComposer::markTimes(const LabelDrawing &labels, QRgb boxColor)
{
    if (!labels.extent)
        throw std::invalid_argument("time marks need the labels' extent");
    sumObjectPixels();
    const IntRect inside{0, 0, picture_.width(), picture_.height()};
    std::vector<IntRect> taken;
    QPainter painter(&picture_);
    prepareLabelPainter(painter, boxColor);
    for (const Placed &object : placed_) {
        // The label's extent drawn at the origin: where it reaches from its
        // reference point.
        const IntRect shape = labels.extent(0, 0, 0, object.text);
        const int w = shape.right - shape.left;
        const int h = shape.bottom - shape.top;
        const IntPoint c = object.centre;
        const IntRect &b = object.bounds;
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
            const auto free = [&](const IntRect &r) {
                return r.left >= inside.left && r.top >= inside.top && r.right <= inside.right
                    && r.bottom <= inside.bottom && !coversObject(r)
                    && std::none_of(taken.begin(), taken.end(), [&](const IntRect &t) { return overlaps(r, t); });
            };
            const auto found = std::find_if(std::begin(places), std::end(places), free);
            if (found == std::end(places))
                continue;
            taken.push_back(*found);
            const IntRect at = movedBy(*found, -shape.left, -shape.top);
            painter.save();
            labels.paint(painter, at.left, at.top, 0, object.text);
            painter.restore();
            break;
        }
    }
}

}  // namespace strobilo
