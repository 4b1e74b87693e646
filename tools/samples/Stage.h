#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

namespace strobilo::samples {

// A side view in metres (x to the right, y up) painted onto one picture of a
// sample film.
class Stage {
public:
    // originPixels: where the point (0 m, 0 m) lies in the picture.
    Stage(QImage &picture, QPointF originPixels, double pixelsPerMetre);

    QPointF toPixels(QPointF metres) const;
    double toPixels(double metres) const;
    QPainter &painter() { return painter_; }

    void paintBackground();
    // A title line and a line of detail in the top left corner.
    void paintCaption(const QString &title, const QString &detail);
    // Everything below the height floorLevel is floor.
    void paintFloor(double floorLevel);
    // A measuring rule from start along the unit vector direction, in black
    // and white tenths of a metre, labelled every half metre on labelSide
    // (a unit vector, in metres' orientation).
    void paintRule(QPointF start, QPointF direction, double length, QPointF labelSide);
    // A red ball with a white stripe through its centre turned by turn (rad,
    // counterclockwise), so a rolling ball is seen to turn.
    void paintBall(QPointF centre, double radius, double turn = 0);

private:
    QPainter painter_;
    QPointF origin_;
    double scale_;
};

// "1,5 m": metres with the German decimal comma.
QString metresText(double metres, int decimals);

}  // namespace strobilo::samples
