#pragma once

#include "core/StripPlan.h"

#include <QRect>

namespace strobilo {

// IntRect excludes right and bottom, QRect includes them; these keep the
// off-by-one in one place.
inline QRect toQRect(const IntRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

inline IntRect toIntRect(const QRect &r)
{
    return IntRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace strobilo
