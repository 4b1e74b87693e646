#pragma once

#include "core/LabelText.h"

#include <QSize>

#include <cstdint>

class QPainter;

namespace strobilo {

// What one paint of the preview is drawn from.
struct PreviewInput {
    int orientation = 0;  // selections of the dialog's radio groups
    int sequence = 0;
    int stampSide = 0;
    int pattern = 0;
    std::int32_t backColor = 0;  // 0x00BBGGRR
    std::int32_t lineSpacing = 0;
    std::int32_t stripGap = 0;
    std::int32_t timeLapse = 0;
    QSize dialogClientSize;  // the background fill's extent
    QSize dialogOuterSize;   // the far ends of the pattern lines
};

// The schematic sketch of a strip image: background, line pattern and three
// sample strips, each a coloured band with a sample picture and a time
// label. Draws everything afresh and keeps nothing between paints.
class TLayoutPreview {
public:
    static constexpr int Size = 269;
    static constexpr int BandSize = 70;
    static constexpr int PictureOffset = 35;
    static constexpr double FramesPerSecond = 15.0;

    // Draws onto a canvas whose origin is the preview's top-left corner and
    // returns the label band it measured.
    static LabelBand paint(QPainter &canvas, const PreviewInput &input);

    // While a number is being typed the spacing can be 0 or negative; the
    // pattern is then drawn at the field's lower bound.
    static int effectiveLineSpacing(std::int32_t lineSpacing);

private:
    static void paintPattern(QPainter &canvas, const PreviewInput &input);
    static void paintHorizontalStrip(QPainter &canvas, const PreviewInput &input, const LabelBand &label, int i);
    static void paintVerticalStrip(QPainter &canvas, const PreviewInput &input, const LabelBand &label, int i);
    static void paintPicture(QPainter &canvas, const char *name, int x, int y);
    static void paintLabel(QPainter &canvas, const PreviewInput &input, int x, int y, int angle, int i);
    static int stripStart(const PreviewInput &input, int i);
};

}  // namespace strobilo
