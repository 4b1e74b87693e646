/*
 * Converts between picture pixels and metres with one factor for both axes and an origin. Both
 * directions flip y, so toPicture undoes toMetres.
 */
#include "core/measure/Calibration.h"

#include <QLineF>

#include <algorithm>
#include <stdexcept>

namespace strobilo {

bool Scale::usable() const
{
    return from != to && metres > 0;
}

double Scale::pixelsPerMetre() const
{
    return QLineF(from, to).length() / metres;
}

QPointF excerptLowerLeft(const IntRect &excerpt)
{
    // The corners may come in either order; with y downwards the lower edge has the larger value.
    return QPointF(std::min(excerpt.left, excerpt.right), std::max(excerpt.top, excerpt.bottom));
}

Calibration::Calibration(const Scale &scale, QPointF origin)
    : pixelsPerMetre_(scale.usable() ? scale.pixelsPerMetre() : 0)
    , origin_(origin)
{
    // The factor above was set to 0 for an unusable scale, so nothing is divided by a zero length
    // before this throws.
    if (!scale.usable())
        throw std::invalid_argument("a scale needs two different points and a length above 0");
}

QPointF Calibration::toMetres(QPointF picture) const
{
    // With 100 pixels per metre and the origin at (50, 400), the point (250, 300) becomes (2, 1).
    return QPointF(picture.x() - origin_.x(), origin_.y() - picture.y()) / pixelsPerMetre_;
}

QPointF Calibration::toPicture(QPointF metres) const
{
    return QPointF(origin_.x() + metres.x() * pixelsPerMetre_, origin_.y() - metres.y() * pixelsPerMetre_);
}

}  // namespace strobilo
