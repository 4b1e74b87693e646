#pragma once

#include "core/overlay/ObjectMask.h"
#include "core/strip/StripCapture.h"
#include "core/image/StripImage.h"
#include "core/strip/ScaleBar.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <future>
#include <optional>
#include <vector>

namespace strobilo {

// Builds one stroboscopic picture: the still background, each frame's
// object pixels placed on it in the order given (later ones over earlier
// ones), and the time marks beside the objects.
class OverlayComposer {
public:
    // background: Format_RGB888.
    explicit OverlayComposer(const QImage &background);

    // Puts the pixels of frame (Format_RGB888, the background's size) that
    // mask holds onto the picture, over those of earlier frames unless they
    // are clearly less far from the background than those: so a later
    // object's soft edge does not cut into an earlier object. A frame
    // without an object gets no time mark.
    void place(const QImage &frame, const ObjectMask &mask, const QString &timeText);
    // place() in two steps: the pixels of mask rows [top, bottom), whose
    // object pixels lie within columns [left, right), from rows, whose row
    // 0 is frame row firstRow; then the frame's time mark. Bands of rows
    // apart may be placed side by side, each band's frames in their order,
    // while nothing else is done with the composer.
    void placeRows(const QImage &rows, int firstRow, const ObjectMask &mask, int top, int bottom, int left,
                   int right);
    void markObject(const ObjectMask &mask, const QString &timeText);

    // A time mark as drawn: the object it names (of several separate
    // things that moved in a frame, the largest) and where its label went.
    struct TimeMark {
        IntRect object;
        IntRect label;
        QString text;
    };

    // Draws each placed object's time beside it: in the nearest ring of
    // places around the object where the label covers no object pixel and
    // no other label and lies inside the picture, on the side farthest from
    // the other positions; a label that had to move off the first ring gets
    // a thin line to its object. Places over busy background (writing,
    // lines, strong edges painted on the scene, such as a scale) are passed
    // over while a calm one lies within the first few rings. An object
    // standing still over several frames gets one mark naming the span
    // ("0,00–0,16"). A label with no such place is left out.
    void markTimes(const LabelDrawing &labels, QRgb boxColor);
    // Draws a scale bar in the first corner of the picture (lower left, lower
    // right, upper left, upper right) where it covers no object pixel, else
    // in the lower left; time marks drawn after it keep off it. Answers
    // where its box went, or nothing for a picture too small to hold it.
    std::optional<IntRect> drawScaleBar(const ScaleBar &bar, QRgb boxColor);
    // A thin cross centred on the pixel of each position (picture pixels, to
    // a fraction), over everything drawn before, in the one of CrossColours
    // farthest from the mean colour of the pixels it covers.
    void drawCrosses(const std::vector<QPointF> &positions);

    // The marks drawn by markTimes, in time order.
    const std::vector<TimeMark> &timeMarks() const { return marks_; }

    // The picture as it is now (RGB32).
    const QImage &picture() const { return picture_; }
    StripImage finish(std::int32_t pixelFormat) const { return StripImage::fromRgb(picture_, pixelFormat); }

private:
    struct Placed {
        IntPoint centre;
        IntRect bounds;
        QString text;
    };

    // Runs of placed objects standing still, each as its first object with
    // the span's text.
    std::vector<Placed> stillSpans() const;
    bool coversObject(const IntRect &r) const;
    bool coversBusyGround(const IntRect &r) const;
    // 1 where a background pixel is busy: at a strong edge.
    static std::vector<std::uint8_t> busyGround(const QImage &background);

    QImage background_;
    QImage picture_;
    // picture_'s pixels, written by several threads at once: taking them
    // from picture_ on each would look at its sharing from them all.
    uchar *pictureBits_;
    // Per pixel the colour distance from the background of the object
    // pixel placed there (0: none yet).
    std::vector<std::uint16_t> strength_;
    // 1 where any placed object lies.
    std::vector<std::uint8_t> covered_;
    // The background's busy pixels, once the time marks are drawn.
    std::future<std::vector<std::uint8_t>> busyToCome_;
    std::vector<std::uint8_t> busy_;
    std::vector<Placed> placed_;
    std::vector<TimeMark> marks_;
    // Places drawn on before the time marks, which keep off them.
    std::vector<IntRect> reserved_;
};

// The colours a cross may take: of them, the one farthest from the colours
// it covers, so that it shows on any object.
inline constexpr QRgb CrossColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
// Pixels each arm of a cross reaches from its centre.
inline constexpr int CrossArm = 5;

}  // namespace strobilo
