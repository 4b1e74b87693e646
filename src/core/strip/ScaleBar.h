#pragma once

#include "core/strip/StripPlan.h"

#include <QRgb>
#include <QString>

#include <optional>

class QPainter;

namespace strobilo {

// A round length of the film's scene drawn to the picture's scale: a bar
// of its length in picture pixels with the length written above it.
struct ScaleBar {
    double metres = 0;
    int pixels = 0;  // the bar's length
    QString text;    // "50 cm"
};

// The largest round length (1, 2 or 5 times a power of ten, 1 mm to 5 km)
// whose bar takes at most a third of room pixels, so that it never crowds
// the picture, and at least 8 pixels, so that it can be read; nothing when
// none does, or pixelsPerMetre is not above 0.
std::optional<ScaleBar> roundScaleBar(double pixelsPerMetre, int room);

// The box drawScaleBar paints, with its top-left corner at the origin:
// label above bar, with a margin all round.
IntRect scaleBarBox(const ScaleBar &bar);

// Paints the bar's box at (x, y) as the labels are painted: the box in
// boxColor, the text in the label font and black, the bar black below it,
// starting at the box's left margin.
void drawScaleBar(QPainter &painter, const ScaleBar &bar, int x, int y, QRgb boxColor);

// Where the bar itself lies in its box.
inline constexpr int ScaleBarMargin = 3;
inline constexpr int ScaleBarThickness = 4;

}  // namespace strobilo
