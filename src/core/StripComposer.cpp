#include "core/StripComposer.h"

#include <QPainter>
#include <QString>

#include <algorithm>

namespace strobilo {

namespace {

// The labels are 10-point text; at 96 dots per inch that is 13 pixels, the
// size they have on screen.
constexpr int LabelDotsPerMeter = 3780;

QRgb fromBgr(std::int32_t bgr)
{
    const auto v = static_cast<std::uint32_t>(bgr);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Pixel index of the i-th destination pixel along an axis whose source
// span runs from first to second corner (second excluded, either order).
int sourceIndex(int first, int second, int i)
{
    return second >= first ? first + i : first - 1 - i;
}

}  // namespace

std::vector<PatternLine> patternLines(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t pattern,
                                      std::int32_t lineSpacing)
{
    if (lineSpacing < 1)
        throw std::invalid_argument("line spacing must be at least 1");
    std::vector<PatternLine> lines;
    if (pattern & 1)
        for (std::int64_t y = 0; y < canvasHeight; y += lineSpacing)
            lines.push_back({{0, std::int32_t(y)}, {canvasWidth, std::int32_t(y)}});
    if (pattern & 2)
        for (std::int64_t x = 0; x < canvasWidth; x += lineSpacing)
            lines.push_back({{std::int32_t(x), 0}, {std::int32_t(x), canvasHeight}});
    return lines;
}

StripComposer::StripComposer(const TStripPlan &plan, const TLayoutSettings &settings)
    : labelBoxColor_(fromBgr(settings.BackColor))
    , pixelFormat_(settings.PixelFormat)
{
    if (pixelFormat_ != 0 && pixelFormat_ != 1)
        throw std::invalid_argument("pixel format must be 0 or 1");
    ensureImageCanBeCreated(plan.CanvasWidth, plan.CanvasHeight);
    const std::vector<PatternLine> lines =
        patternLines(plan.CanvasWidth, plan.CanvasHeight, settings.Pattern, settings.LineSpacing);

    const QSize size(plan.CanvasWidth, plan.CanvasHeight);
    canvas_ = requireAllocated(QImage(size, QImage::Format_RGB32), size);
    canvas_.setDotsPerMeterX(LabelDotsPerMeter);
    canvas_.setDotsPerMeterY(LabelDotsPerMeter);

    // One pass over the rows: a column at a time would walk the whole
    // canvas once for every vertical line. All lines have the same colour,
    // so the order within a row does not matter.
    std::vector<PatternLine> horizontal;
    std::vector<PatternLine> vertical;
    for (const PatternLine &line : lines)
        (line.from.y == line.to.y ? horizontal : vertical).push_back(line);
    auto nextHorizontal = horizontal.begin();
    uchar *const bits = canvas_.bits();
    const qsizetype stride = canvas_.bytesPerLine();
    for (int y = 0; y < canvas_.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(bits + y * stride);
        // The ground is always white; BackColor only fills the label boxes.
        std::fill(row, row + canvas_.width(), qRgb(255, 255, 255));
        for (; nextHorizontal != horizontal.end() && nextHorizontal->from.y == y; ++nextHorizontal)
            std::fill(row + nextHorizontal->from.x, row + nextHorizontal->to.x, PatternLineColor);
        for (const PatternLine &line : vertical)
            if (line.from.y <= y && y < line.to.y)
                row[line.from.x] = PatternLineColor;
    }
}

void StripComposer::copyExcerpt(const QImage &source, const IntRect &sourceRect, const IntRect &destRect)
{
    const int width = destRect.right - destRect.left;
    const int height = destRect.bottom - destRect.top;
    if (width != std::abs(sourceRect.right - sourceRect.left) || height != std::abs(sourceRect.bottom - sourceRect.top))
        throw std::invalid_argument("excerpt and destination differ in size");
    if (width <= 0 || height <= 0)
        return;

    const QImage rgb = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const bool mirrored = sourceRect.right < sourceRect.left;
    // Columns i of the excerpt that land on the canvas, and those of them
    // whose source pixel lies inside the source picture.
    const int destFirst = std::max(0, -destRect.left);
    const int destEnd = std::min(width, canvas_.width() - destRect.left);
    const int sourceFirst = std::max(destFirst, mirrored ? sourceRect.left - rgb.width() : -sourceRect.left);
    const int sourceEnd = std::min(destEnd, mirrored ? sourceRect.left : rgb.width() - sourceRect.left);
    const QRgb outside = qRgb(0, 0, 0);

    for (int j = 0; j < height; ++j) {
        const int dy = destRect.top + j;
        if (dy < 0 || dy >= canvas_.height() || destFirst >= destEnd)
            continue;
        auto *dst = reinterpret_cast<QRgb *>(canvas_.scanLine(dy)) + destRect.left;
        const int sy = sourceIndex(sourceRect.top, sourceRect.bottom, j);
        if (sy < 0 || sy >= rgb.height() || sourceFirst >= sourceEnd) {
            std::fill(dst + destFirst, dst + destEnd, outside);
            continue;
        }
        std::fill(dst + destFirst, dst + sourceFirst, outside);
        std::fill(dst + sourceEnd, dst + destEnd, outside);
        const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(sy));
        if (mirrored) {
            for (int i = sourceFirst; i < sourceEnd; ++i)
                dst[i] = src[sourceRect.left - 1 - i];
        } else {
            std::copy(src + sourceRect.left + sourceFirst, src + sourceRect.left + sourceEnd, dst + sourceFirst);
        }
    }
}

void StripComposer::drawLabel(const IntPoint &at, int angle, const QString &text, const LabelPainter &paint)
{
    QPainter painter(&canvas_);
    painter.setBrush(QColor(labelBoxColor_));
    painter.setBackground(QColor(labelBoxColor_));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setPen(QColor(Qt::black));
    paint(painter, at.x, at.y, angle, text);
}

StripImage StripComposer::finish() const
{
    return StripImage::fromRgb(canvas_, pixelFormat_);
}

}  // namespace strobilo
