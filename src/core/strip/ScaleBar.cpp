/*
 * Chooses a scale bar of round length and draws it under its label in a filled box. roundScaleBar
 * picks the length, and drawScaleBar takes its box from scaleBarBox, so room set aside by that
 * function matches what is painted.
 */
#include "core/strip/ScaleBar.h"

#include "core/strip/LabelText.h"
#include "core/strip/StripComposer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace strobilo {

namespace {

// Between the label and the bar.
constexpr int LabelGap = 1;
// A shorter bar is too short to read a length off.
constexpr double ShortestBar = 8;

// Rounding only takes off floating-point noise, as the lengths passed in are 1, 2 or 5 times a
// power of ten, from 1 mm to 5 km.
QString lengthText(double metres)
{
    if (metres < 0.01)
        return QStringLiteral("%1 mm").arg(std::lround(metres * 1000));
    if (metres < 1)
        return QStringLiteral("%1 cm").arg(std::lround(metres * 100));
    if (metres < 1000)
        return QStringLiteral("%1 m").arg(std::lround(metres));
    return QStringLiteral("%1 km").arg(std::lround(metres / 1000));
}

}  // namespace

std::optional<ScaleBar> roundScaleBar(double pixelsPerMetre, int room)
{
    // Written as a negation so that NaN is turned away too.
    if (!(pixelsPerMetre > 0) || !std::isfinite(pixelsPerMetre))
        return std::nullopt;
    std::optional<ScaleBar> largest;
    for (int power = -3; power <= 3; ++power)
        for (const int step : {1, 2, 5}) {
            const double metres = step * std::pow(10.0, power);
            const double pixels = std::round(metres * pixelsPerMetre);
            if (pixels < ShortestBar)
                continue;
            // Lengths ascend, so the first bar over a third of the room ends the search. At 100
            // pixels per metre and a room of 300, 1 m takes 100 pixels and just passes, 2 m does
            // not, and 1 m is returned.
            if (3 * pixels > room)
                return largest;
            largest = ScaleBar{metres, int(pixels), lengthText(metres)};
        }
    return largest;
}

IntRect scaleBarBox(const ScaleBar &bar)
{
    const IntRect label = rotatedLabelExtent(0, 0, 0, bar.text);
    const int width = std::max(bar.pixels, label.right - label.left) + 2 * ScaleBarMargin;
    const int height = (label.bottom - label.top) + LabelGap + ScaleBarThickness + 2 * ScaleBarMargin;
    return IntRect{0, 0, width, height};
}

void drawScaleBar(QPainter &painter, const ScaleBar &bar, int x, int y, QRgb boxColor)
{
    const IntRect box = scaleBarBox(bar);
    const IntRect label = rotatedLabelExtent(0, 0, 0, bar.text);
    // Drawing the label changes the painter's font, so the caller's state is put back afterwards.
    painter.save();
    prepareLabelPainter(painter, boxColor);
    painter.fillRect(x, y, box.right, box.bottom, QColor(boxColor));
    // The label centred over the bar, or the bar under the wider label.
    const int labelWidth = label.right - label.left;
    // A 100 pixel bar moves a 40 pixel label in by 30; under a wider label both start at the
    // margin.
    const int labelLeft = x + ScaleBarMargin + std::max(0, (bar.pixels - labelWidth) / 2);
    drawRotatedLabel(painter, labelLeft - label.left, y + ScaleBarMargin - label.top, 0, bar.text);
    painter.fillRect(x + ScaleBarMargin, y + ScaleBarMargin + (label.bottom - label.top) + LabelGap, bar.pixels,
                     ScaleBarThickness, QColor(Qt::black));
    painter.restore();
}

}  // namespace strobilo
