#pragma once

#include "core/strip/StripCapture.h"
#include "core/strip/StripPlan.h"

#include <QFont>
#include <QString>

class QPainter;

namespace strobilo {

// The font of the time labels: the shipped fixed-pitch face at 13 pixels
// (10 points at 96 dots per inch). Hinting and antialiasing are fixed here,
// not taken from the machine's font configuration, so a label has the same
// pixels everywhere. Needs a QGuiApplication.
QFont labelFont();

// Thickness of the label band and the label's extent across its strip:
// "00:00" measured in the label font, plus 4 pixels each way, so a label
// fits its band with a margin.
struct LabelBand {
    int width = 0;
    int height = 0;
};
LabelBand measureLabelBand();

// Draws text at (x, y), the top-left corner of its cell before turning, turned
// counter-clockwise by angle degrees about that point, in the label font, with
// the glyphs in the canvas's pen colour on a box filled with its brush colour.
// Leaves the canvas's font at the upright label font.
void drawRotatedLabel(QPainter &canvas, int x, int y, int angle, const QString &text);

// The pixels drawRotatedLabel paints for that label, and none beyond
// (an empty rectangle at (x, y) for empty text).
IntRect rotatedLabelExtent(int x, int y, int angle, const QString &text);

// Loads the label font once for the process: the system's font
// configuration and the shipped face, some milliseconds that the first
// label drawn would otherwise wait for. Safe on any thread.
void prepareLabelFont();

// The time labels as strips and stroboscopic pictures draw them.
LabelDrawing timeLabels();

// A label time in seconds as "%5.2f" (or with as many decimals as given)
// with the user's decimal separator.
QString formatLabelTime(double seconds, int decimals = 2);

}  // namespace strobilo
