#pragma once

#include "core/strip/StripPlan.h"

#include <QPointF>

namespace strobilo {

// A known length in the picture: two points in picture pixels (y
// downwards) and the real distance between them.
struct Scale {
    QPointF from;
    QPointF to;
    double metres = 0;

    // Whether it can convert: two different points and a length above 0.
    bool usable() const;
    double pixelsPerMetre() const;

    friend bool operator==(const Scale &, const Scale &) = default;
};

// The lower-left corner of an excerpt (client coordinates, corners as they
// are), where measurements start unless an origin is set.
QPointF excerptLowerLeft(const IntRect &excerpt);

// Picture pixels to metres from an origin, x to the right and y upwards.
class Calibration {
public:
    // scale must be usable; origin in picture pixels.
    Calibration(const Scale &scale, QPointF origin);

    QPointF toMetres(QPointF picture) const;
    QPointF toPicture(QPointF metres) const;
    double pixelsPerMetre() const { return pixelsPerMetre_; }

private:
    double pixelsPerMetre_;
    QPointF origin_;
};

}  // namespace strobilo
