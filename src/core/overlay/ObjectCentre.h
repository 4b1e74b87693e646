#pragma once

#include "core/overlay/ObjectMask.h"

#include <QImage>
#include <QPointF>

#include <optional>

namespace strobilo {

// The centre of the object a mask holds, to a fraction of a pixel, in the
// frame's coordinates (pixel (i, j) covers i..i+1 and j..j+1).
//
// Each pixel counts by how far its colour stands from the background, up to
// the object's own typical distance: a pixel the object covers only partly
// (its edge, or the trail motion blur leaves) counts partly, which is what
// moves the centre by fractions of a pixel. Of several separate objects the
// clearly largest one is taken (more than twice the pixels of any other);
// with none clearly largest, or none at all, there is no centre.
//
// frame and background: Format_RGB888 of the mask's size.
std::optional<QPointF> objectCentre(const QImage &frame, const QImage &background, const ObjectMask &mask);

}  // namespace strobilo
