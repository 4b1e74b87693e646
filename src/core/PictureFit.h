#pragma once

#include "core/Geometry.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace strobilo {

// Where a film's picture shows in an area of the screen, and how points of
// the shown picture and of the film map onto each other. In an area of the
// natural size, a picture that fits shows at its own size, centred, and a
// larger one is scaled down to fit, its aspect kept, centred. An area larger
// than that enlarges the picture as much as it grew itself, as far as the
// picture still fits whole. Points map so that the picture's corners meet
// exactly; on a scaled picture, film points never leave the film.
class PictureFit {
public:
    PictureFit() = default;
    PictureFit(QSize film, QSize area) : PictureFit(film, area, area) {}
    PictureFit(QSize film, QSize area, QSize naturalArea);

    // In the area's coordinates.
    QRect shownRect() const { return shown_; }
    bool isScaled() const { return scaled_; }

    // The same picture factor times as large, the film point under anchor
    // (in the area's coordinates) staying where it is.
    PictureFit zoomed(double factor, QPoint anchor) const;
    // The same picture moved by offset (in the area's coordinates).
    PictureFit moved(QPoint offset) const;

    // Points relative to the shown picture's top-left corner and film
    // pixel coordinates (corners of pixels, so the far edge is the width).
    QPoint toFilm(QPoint shown) const;
    QPoint toShown(QPoint film) const;
    IntRect toShown(const IntRect &film) const;
    // The same for points anywhere in a pixel, unrounded, as a zoomed
    // picture shows parts of film pixels; film points stay on the film.
    QPointF filmPoint(QPointF shown) const;
    QPointF shownPoint(QPointF film) const;

    // The excerpt a freshly loaded film starts with: a band across the
    // middle that looks 24 screen pixels high.
    IntRect initialBand() const;

private:
    QSize film_;
    QRect shown_;
    bool scaled_ = false;
};

}  // namespace strobilo
