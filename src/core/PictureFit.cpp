/*
 * Places a film picture inside a display area and converts points between the two. The constructor
 * picks size and position; zoomed and moved return changed copies and leave the original alone.
 * Points on the shown side count from the picture's own corner, not from the area's. At natural
 * size the integer conversions hand points through untouched, otherwise they scale and round.
 */
#include "core/PictureFit.h"

#include <algorithm>
#include <cmath>

namespace strobilo {

namespace {

int scaledCoordinate(int value, int from, int to)
{
    // Multiplied as double, so value * to cannot overflow int; from must not be 0.
    return static_cast<int>(std::lround(double(value) * to / from));
}

}  // namespace

PictureFit::PictureFit(QSize film, QSize area, QSize naturalArea)
    : film_(film)
{
    if (film.isEmpty())
        return;
    // The film grows with the area but never shrinks here: a natural area of 400 x 300 in one of
    // 800 x 450 gives min(2, 1.5) = 1.5, so a 320 x 240 film becomes 480 x 360. What still does
    // not fit is scaled down below.
    const double growth = naturalArea.isEmpty()
                              ? 1.0
                              : std::max(1.0, std::min(double(area.width()) / naturalArea.width(),
                                                       double(area.height()) / naturalArea.height()));
    const QSize enlarged(static_cast<int>(std::lround(film.width() * growth)),
                         static_cast<int>(std::lround(film.height() * growth)));
    const bool fits = enlarged.width() <= area.width() && enlarged.height() <= area.height();
    const QSize size = fits ? enlarged : film.scaled(area, Qt::KeepAspectRatio);
    scaled_ = size != film;
    // Natural size keeps the truncating centring films have always had.
    shown_ = QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                   size.expandedTo(QSize(1, 1)));
}

PictureFit PictureFit::zoomed(double factor, QPoint anchor) const
{
    if (factor <= 0.0 || shown_.isEmpty())
        return *this;
    PictureFit result = *this;
    const QSize size = QSize(static_cast<int>(std::lround(shown_.width() * factor)),
                             static_cast<int>(std::lround(shown_.height() * factor)))
                           .expandedTo(QSize(1, 1));
    // The anchor keeps its relative place: with left 100, width 200 and anchor 150, fx is 0.25; at
    // factor 2 the width is 400 and the new left 150 - 100 = 50.
    const double fx = double(anchor.x() - shown_.left()) / shown_.width();
    const double fy = double(anchor.y() - shown_.top()) / shown_.height();
    const QPoint topLeft(anchor.x() - static_cast<int>(std::lround(fx * size.width())),
                         anchor.y() - static_cast<int>(std::lround(fy * size.height())));
    result.shown_ = QRect(topLeft, size);
    // Zooming back to exactly the film's size restores the untouched conversion.
    result.scaled_ = size != film_;
    return result;
}

PictureFit PictureFit::moved(QPoint offset) const
{
    PictureFit result = *this;
    result.shown_.translate(offset);
    return result;
}

QPoint PictureFit::toFilm(QPoint shown) const
{
    if (!scaled_)
        return shown;
    // The upper limit is the width or height itself, not one less, because an excerpt's right and
    // bottom are excluded.
    return QPoint(std::clamp(scaledCoordinate(shown.x(), shown_.width(), film_.width()), 0, film_.width()),
                  std::clamp(scaledCoordinate(shown.y(), shown_.height(), film_.height()), 0, film_.height()));
}

QPoint PictureFit::toShown(QPoint film) const
{
    if (!scaled_)
        return film;
    return QPoint(scaledCoordinate(film.x(), film_.width(), shown_.width()),
                  scaledCoordinate(film.y(), film_.height(), shown_.height()));
}

QPointF PictureFit::filmPoint(QPointF shown) const
{
    if (film_.isEmpty())
        return shown;
    // Unlike toFilm, this clamps at natural size too and keeps fractions.
    return QPointF(std::clamp(shown.x() * film_.width() / shown_.width(), 0.0, double(film_.width())),
                   std::clamp(shown.y() * film_.height() / shown_.height(), 0.0, double(film_.height())));
}

QPointF PictureFit::shownPoint(QPointF film) const
{
    if (film_.isEmpty())
        return film;
    return QPointF(film.x() * shown_.width() / film_.width(), film.y() * shown_.height() / film_.height());
}

IntRect PictureFit::toShown(const IntRect &film) const
{
    const QPoint topLeft = toShown(QPoint(film.left, film.top));
    const QPoint bottomRight = toShown(QPoint(film.right, film.bottom));
    return IntRect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

IntRect PictureFit::initialBand() const
{
    const IntRect natural = initialExcerptBand(film_.width(), film_.height());
    if (!scaled_)
        return natural;
    const int middle = film_.height() / 2;
    // Film rows that appear as 12 shown rows: a film 1200 high shown at 400 gives 12 * 1200 / 400
    // = 36, so the band runs from 564 to 636 and looks 24 pixels high.
    const int half = scaledCoordinate(12, shown_.height(), film_.height());
    return IntRect{0, std::max(0, middle - half), film_.width(), std::min(film_.height(), middle + half)};
}

}  // namespace strobilo
