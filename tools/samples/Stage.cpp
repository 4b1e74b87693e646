/*
 * Draws the scenery, captions, rules and balls of a scene given in metres. The constructor opens
 * one painter on the caller's picture, and every method draws through it, converting places with
 * the same origin and scale. The background fills the whole picture, so it has to come first. The
 * methods leave their pen, brush or font set, so whoever draws next must choose its own.
 */
#include "Stage.h"

#include "resources/Resources.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace strobilo::samples {

// The painter keeps working on the caller's picture, which must therefore outlive the stage.
Stage::Stage(QImage &picture, QPointF originPixels, double pixelsPerMetre)
    : painter_(&picture), origin_(originPixels), scale_(pixelsPerMetre)
{
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

// Metres count upwards and pixels downwards, so y is subtracted. With origin (320, 440) and scale
// 190 the point (0, 1) lands at (320, 250).
QPointF Stage::toPixels(QPointF metres) const
{
    return {origin_.x() + metres.x() * scale_, origin_.y() - metres.y() * scale_};
}

// For lengths, which have neither origin nor direction.
double Stage::toPixels(double metres) const
{
    return metres * scale_;
}

void Stage::paintBackground()
{
    const QRect all = painter_.viewport();
    QLinearGradient wall(all.topLeft(), all.bottomLeft());
    wall.setColorAt(0, QColor(214, 226, 236));
    wall.setColorAt(1, QColor(240, 242, 238));
    painter_.fillRect(all, wall);
}

void Stage::paintCaption(const QString &title, const QString &detail)
{
    painter_.setPen(QColor(30, 30, 30));
    QFont font(strobilo::dialogFontFamily());
    font.setPixelSize(20);
    font.setBold(true);
    painter_.setFont(font);
    painter_.drawText(QPointF(14, 30), title);
    font.setPixelSize(13);
    font.setBold(false);
    painter_.setFont(font);
    painter_.drawText(QPointF(14, 50), detail);
}

void Stage::paintFloor(double floorLevel)
{
    const QRect all = painter_.viewport();
    const double top = toPixels(QPointF(0, floorLevel)).y();
    // The ground fills everything from the floor level to the lower edge, then a darker strip 3
    // pixels high marks its surface.
    painter_.fillRect(QRectF(0, top, all.width(), all.height() - top), QColor(96, 92, 86));
    painter_.fillRect(QRectF(0, top, all.width(), 3), QColor(60, 58, 54));
}

void Stage::paintRule(QPointF start, QPointF direction, double length, QPointF labelSide)
{
    constexpr double tenth = 0.1, width = 0.025;
    // The direction turned by a quarter. It must have length 1, or both the marks and the rule's
    // width would be stretched.
    const QPointF across(-direction.y(), direction.x());
    painter_.setPen(Qt::NoPen);
    // Rounded rather than cut off, because a quotient such as 1.2 / 0.1 can come out just under 12
    // and would lose the last field.
    const int tenths = int(std::lround(length / tenth));
    for (int i = 0; i < tenths; ++i) {
        // Places are worked out from the index, so rounding errors do not add up along the rule.
        // The start lies on the rule's middle line, hence half the width to each side.
        const QPointF a = start + direction * (i * tenth) - across * (width / 2);
        const QPointF b = a + direction * tenth;
        const QPointF c = b + across * width;
        const QPointF d = a + across * width;
        painter_.setBrush(i % 2 ? QColor(250, 250, 250) : QColor(20, 20, 20));
        painter_.drawPolygon(QPolygonF({toPixels(a), toPixels(b), toPixels(c), toPixels(d)}));
    }
    painter_.setBrush(Qt::NoBrush);
    painter_.setPen(QPen(QColor(20, 20, 20), 1));
    painter_.drawPolygon(QPolygonF({toPixels(start - across * (width / 2)),
                                    toPixels(start + direction * length - across * (width / 2)),
                                    toPixels(start + direction * length + across * (width / 2)),
                                    toPixels(start + across * (width / 2))}));

    QFont font(strobilo::labelFontFamily());
    font.setPixelSize(13);
    painter_.setFont(font);
    const QFontMetricsF metrics(font);
    // Every fifth tenth gets a tick and a label: a rule of 1.2 m shows 0, 0.5 and 1.0 m. The end
    // is included when it falls on a half metre.
    for (int i = 0; i <= tenths; i += 5) {
        const double at = i * tenth;
        const QPointF tickFrom = start + direction * at + labelSide * (width / 2);
        const QPointF tickTo = tickFrom + labelSide * 0.03;
        painter_.drawLine(toPixels(tickFrom), toPixels(tickTo));
        const QString text = metresText(at, 1);
        const QSizeF size = metrics.size(0, text);
        // Centre the label a little beyond the tick, on the label side.
        const QPointF centre = toPixels(tickTo) + QPointF(labelSide.x(), -labelSide.y()) * (4 + size.width() / 2);
        const QRectF box(centre - QPointF(size.width() / 2, size.height() / 2), size);
        // A light box keeps the label readable over the floor or a wedge.
        painter_.fillRect(box.adjusted(-2, 0, 2, 0), QColor(250, 250, 245, 220));
        painter_.drawText(box, Qt::AlignCenter, text);
    }
}

void Stage::paintBall(QPointF centre, double radius, double turn)
{
    const QPointF middle = toPixels(centre);
    const double r = toPixels(radius);
    // The light spot sits a third of the radius up and to the left. It does not follow the turn,
    // so the light seems to stay in place while the ball rolls.
    QRadialGradient shade(middle - QPointF(r / 3, r / 3), r * 1.3);
    shade.setColorAt(0, QColor(255, 150, 130));
    shade.setColorAt(1, QColor(170, 20, 10));
    painter_.setPen(QPen(QColor(90, 10, 5), 1));
    painter_.setBrush(shade);
    painter_.drawEllipse(middle, r, r);
    // The white stripe is what makes rolling visible. At turn 0 it is level, and the negated sine
    // makes positive turns anticlockwise on the screen.
    const QPointF along(std::cos(turn), -std::sin(turn));
    painter_.setPen(QPen(QColor(255, 255, 255), std::max(1.5, r / 5)));
    painter_.drawLine(middle - along * (r * 0.85), middle + along * (r * 0.85));
    painter_.setBrush(Qt::NoBrush);
}

QString metresText(double metres, int decimals)
{
    // Uses the decimal comma on every machine, as in 1,80 m for 1.8 with 2 decimals.
    return QLocale(QLocale::German, QLocale::Germany).toString(metres, 'f', decimals) + QStringLiteral(" m");
}

}  // namespace strobilo::samples
