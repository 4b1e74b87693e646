#pragma once

#include "core/ImageLimits.h"
#include "core/LayoutSettings.h"
#include "core/StripImage.h"
#include "core/StripPlan.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class QPainter;
class QString;

namespace strobilo {

// One pattern line from `from` to `to`, the end point excluded.
struct PatternLine {
    IntPoint from;
    IntPoint to;

    friend bool operator==(const PatternLine &, const PatternLine &) = default;
};

// The grey lines of a pattern in the order they are drawn: all horizontal
// lines (bit 0) first, top to bottom, then all vertical ones (bit 1), left
// to right, each spanning the whole canvas.
std::vector<PatternLine> patternLines(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t pattern,
                                      std::int32_t lineSpacing);

inline constexpr QRgb PatternLineColor = 0xFF808080;

// Builds one strip image: a white ground with the pattern, excerpts copied
// in slot by slot, labels drawn on it, and at the end the picture in the
// layout's pixel format. It knows nothing of windows or players: the
// excerpts come from a picture of the window's client area that the
// caller supplies.
class StripComposer {
public:
    // Draws the label text at (x, y), turned by angle degrees; the painter
    // arrives with the label box colour as brush and background.
    using LabelPainter = std::function<void(QPainter &painter, int x, int y, int angle, const QString &text)>;

    // Creates the canvas at the plan's full size, white, with the pattern
    // drawn. EImageTooLarge, before any allocation, for a size refused by
    // ensureImageCanBeCreated.
    StripComposer(const TStripPlan &plan, const TLayoutSettings &settings);

    // Copies sourceRect of source into destRect of the canvas pixel for
    // pixel; both have the same size. The source's first corner lands on
    // the destination's first corner, so reversed source corners give a
    // mirror image along that axis. Source pixels outside the source
    // picture come out black, as the screen shows nothing there.
    void copyExcerpt(const QImage &source, const IntRect &sourceRect, const IntRect &destRect);

    void drawLabel(const IntPoint &at, int angle, const QString &text, const LabelPainter &paint);

    // The canvas as drawn so far (RGB32).
    const QImage &canvas() const { return canvas_; }

    // The finished image in the settings' pixel format.
    StripImage finish() const;

private:
    QImage canvas_;
    QRgb labelBoxColor_;
    std::int32_t pixelFormat_;
};

}  // namespace strobilo
