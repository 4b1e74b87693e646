#pragma once

#include "core/image/HalftonePalette.h"
#include "core/image/ImageLimits.h"
#include "core/strip/LayoutSettings.h"
#include "core/image/StripImage.h"
#include "core/strip/StripPlan.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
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

// A layout colour value 0x00BBGGRR as an opaque RGB colour.
QRgb colorFromBgr(std::int32_t bgr);

// Sets a painter up for a time label: black text on a box of boxColor.
void prepareLabelPainter(QPainter &painter, QRgb boxColor);

// An empty picture of size in the layout's pixel format (0: 8 bits per
// pixel with the halftone palette, 1: 24 bits per pixel), at the labels'
// resolution: what a finished strip image is made of.
QImage newFormattedImage(QSize size, std::int32_t pixelFormat);

// Rows of a finished strip image as they are finished, top to bottom: row
// y, in the image's pixel format (palette indexes, or R, G, B bytes).
using RowSink = std::function<void(int y, const uchar *row)>;

// A drawing reached rows already handed to a RowSink.
class RowsAlreadyWritten : public std::logic_error {
public:
    RowsAlreadyWritten() : std::logic_error("drawing on rows already written") {}
};

// Builds one strip image: a white ground with the pattern, excerpts copied
// in slot by slot, labels drawn on it, and at the end the picture in the
// layout's pixel format. It knows nothing of windows or players: the
// excerpts come from a picture of the window's client area that the
// caller supplies.
//
// The ground is laid row by row as drawing reaches it, and rows the caller
// is done with can be put into the pixel format early (settleRows), so that
// a capture does this work while it waits for the next frame. Rows drawn on
// after that are converted again, so the finished image is the same
// whatever was settled when.
//
// Given a RowSink, the composer keeps no whole image: settled rows go to
// the sink at once, top to bottom, and only the rows between the first not
// yet settled and the lowest drawn are held. Drawing on a row handed out
// raises RowsAlreadyWritten.
class StripComposer {
public:
    // Draws the label text at (x, y), turned by angle degrees; the painter
    // arrives with the label box colour as brush and background.
    using LabelPainter = std::function<void(QPainter &painter, int x, int y, int angle, const QString &text)>;

    // Creates the canvas at the plan's full size, white, with the pattern
    // drawn. ImageTooLarge, before any allocation, for a size refused by
    // ensureImageCanBeCreated.
    StripComposer(const StripPlan &plan, const LayoutSettings &settings, RowSink rows = {});

    // Copies sourceRect of source into destRect of the canvas pixel for
    // pixel; both have the same size. The source's first corner lands on
    // the destination's first corner, so reversed source corners give a
    // mirror image along that axis. Source pixels outside the source
    // picture come out black, as the screen shows nothing there.
    void copyExcerpt(const QImage &source, const IntRect &sourceRect, const IntRect &destRect);

    void drawLabel(const IntPoint &at, int angle, const QString &text, const LabelPainter &paint);
    // The same for a painter known to paint only inside extent (it is held
    // to it), which leaves the rows outside alone.
    void drawLabel(const IntPoint &at, int angle, const QString &text, const LabelPainter &paint,
                   const IntRect &extent);

    // Puts rows [top, bottom) into the pixel format now. Only a head start:
    // skipped while the colour table is still being prepared. With a sink,
    // the rows from the first not handed out through bottom go to it, once
    // top reaches back to that row.
    void settleRows(int top, int bottom);

    // The canvas as drawn so far (RGB32); not with a sink.
    const QImage &canvas() const;

    // The finished image in the settings' pixel format; with a sink, the
    // rows not yet handed out go to it and the answer is null.
    StripImage finish();

private:
    QRgb *canvasRow(int y) const;
    // With a sink: room in the held rows for those through row.
    void holdRowsThrough(int row) const;
    void layGroundThrough(int row) const;
    void touchRows(int top, int bottom);
    void paintLabel(QPainter &painter, const IntPoint &at, int angle, const QString &text,
                    const LabelPainter &paint) const;
    bool readyToSettle();
    void formatRow(const QRgb *in, uchar *out);
    void settleRow(int y);
    void handOutRows(int bottom);

    int width_;
    int height_;
    // The rows held: all of them, or with a sink those from heldTop_ on.
    mutable QImage canvas_;
    mutable int heldTop_ = 0;
    RowSink rows_;
    // With a sink: rows above this one have been handed out.
    int handedOut_ = 0;
    std::vector<uchar> rowBuffer_;
    mutable int groundRows_ = 0;
    std::vector<PatternLine> horizontalLines_;
    std::vector<PatternLine> verticalLines_;
    QRgb labelBoxColor_;
    std::int32_t pixelFormat_;
    // The finished picture, row by row, and which of its rows are current.
    QImage formatted_;
    std::vector<bool> settled_;
    std::shared_future<void> paletteReady_;
    std::optional<HalftoneMatcher> matcher_;
};

}  // namespace strobilo
