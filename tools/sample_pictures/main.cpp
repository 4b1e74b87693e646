// Usage: sample_pictures <output folder>
// Writes HORIZONTAL.bmp (68 x 64, 8 bits per pixel, 236-colour table): a
// cyclist riding to the right on white; and VERTIKAL.bmp (68 x 65, 24 bits
// per pixel): a person falling backwards in mid-air, arms and legs raised,
// on (254, 254, 254).

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include <cstdio>

namespace {

// A 6 x 6 x 6 colour cube and 20 greys between its grey steps: 236 colours,
// pure white among them, so the white ground survives the reduction exactly.
QVector<QRgb> sampleColorTable()
{
    // Entries 0 to 215 are the cube, at index 36 r + 6 g + b, so pure white is entry 215.
    QVector<QRgb> table;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table.append(qRgb(r * 51, g * 51, b * 51));
    // Dividing by 21 leaves out both black and white, which the cube already holds. The levels run
    // from 12 to 242, and none falls on a cube grey such as 51 or 102, so no entry is wasted on a
    // duplicate.
    for (int k = 1; k <= 20; ++k) {
        const int level = k * 255 / 21;
        table.append(qRgb(level, level, level));
    }
    return table;
}

// Round caps and joins close the notches where thick strokes meet at an angle, as at knees and
// elbows.
QPen stroke(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage drawCyclist()
{
    QImage canvas(68, 64, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);

    // These joints are shared by the strokes below, so moving one moves everything attached to it.
    // Later strokes cover earlier ones: wheels, frame, legs, trunk, arm, head.
    const QPointF rearHub(15, 49), frontHub(53, 49), crank(32, 49), seat(27, 29), head(43, 9);
    const QPointF handlebar(48, 27), shoulder(38, 17), knee(38, 34), pedal(36, 55);

    p.setPen(stroke(QColor(40, 40, 40), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(rearHub, 12, 12);
    p.drawEllipse(frontHub, 12, 12);
    p.setPen(stroke(QColor(150, 150, 150), 1));
    // The spokes reach 10 pixels from the hub and so stop inside the rim of radius 12.
    for (const QPointF hub : {rearHub, frontHub}) {
        p.drawLine(hub + QPointF(-10, 0), hub + QPointF(10, 0));
        p.drawLine(hub + QPointF(0, -10), hub + QPointF(0, 10));
    }

    p.setPen(stroke(QColor(204, 0, 0), 2.5));
    // The list ends at the point it began with, because a polyline does not close itself.
    p.drawPolyline(QPolygonF{rearHub, crank, seat, rearHub});
    p.drawPolyline(QPolygonF{crank, QPointF(46, 29), seat});
    p.drawLine(QPointF(46, 29), frontHub);
    p.drawLine(QPointF(46, 29), handlebar);
    p.setPen(stroke(QColor(30, 30, 30), 3));
    p.drawLine(seat + QPointF(-4, 0), seat + QPointF(3, 0));

    p.setPen(stroke(QColor(0, 51, 153), 4));
    p.drawPolyline(QPolygonF{seat, knee, pedal});
    p.drawPolyline(QPolygonF{seat, QPointF(32, 38), QPointF(28, 46)});
    p.setPen(stroke(QColor(0, 102, 204), 5));
    p.drawLine(seat, shoulder);
    p.setPen(stroke(QColor(255, 204, 153), 2.5));
    p.drawPolyline(QPolygonF{shoulder, QPointF(44, 23), handlebar});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 204, 153));
    p.drawEllipse(head, 5, 5);
    p.setBrush(QColor(204, 0, 0));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Half a turn
    // from 0 is the upper half of the ellipse, which makes a cap over the head.
    p.drawChord(QRectF(head.x() - 6, head.y() - 7, 12, 10), 0, 180 * 16);
    p.end();

    // Threshold dithering takes the nearest table colour for each pixel, so softened edges turn
    // into flat table colours without a scattered pattern.
    return canvas.convertToFormat(QImage::Format_Indexed8, sampleColorTable(), Qt::ThresholdDither);
}

QImage drawFallingPerson()
{
    // The ground of 254 is one level short of white and is not in the other picture's colour
    // table; this picture stays in true colour, which keeps it exact.
    QImage canvas(68, 65, QImage::Format_RGB32);
    canvas.fill(QColor(254, 254, 254));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF head(12, 44), shoulder(20, 40), hip(40, 44);
    const QPointF leftHand(10, 12), rightHand(22, 8), leftFoot(52, 6), rightFoot(62, 12);

    p.setPen(stroke(QColor(255, 204, 153), 3));
    p.drawPolyline(QPolygonF{shoulder, QPointF(13, 28), leftHand});
    p.drawPolyline(QPolygonF{shoulder, QPointF(22, 24), rightHand});
    p.setPen(stroke(QColor(40, 60, 120), 5));
    p.drawPolyline(QPolygonF{hip, QPointF(48, 26), leftFoot});
    p.drawPolyline(QPolygonF{hip, QPointF(56, 30), rightFoot});
    p.setPen(stroke(QColor(60, 30, 20), 4));
    p.drawLine(leftFoot, leftFoot + QPointF(-5, -2));
    p.drawLine(rightFoot, rightFoot + QPointF(2, -5));
    // The trunk is drawn after the limbs, and its 9 pixel stroke covers their ends at shoulder and
    // hip.
    p.setPen(stroke(QColor(220, 40, 40), 9));
    p.drawLine(shoulder, hip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 204, 153));
    p.drawEllipse(head, 6, 6);
    p.setBrush(QColor(90, 50, 20));
    // Half a turn anticlockwise from twelve o'clock is the left half of the ellipse, the side of
    // the head away from the body.
    p.drawChord(QRectF(head.x() - 7, head.y() - 6, 8, 12), 90 * 16, 180 * 16);
    p.end();

    return canvas.convertToFormat(QImage::Format_RGB888);
}

// Qt reports a failed write, for instance into a folder that does not exist, only through the
// return value, so it is turned into a message here.
bool save(const QImage &image, const QString &path)
{
    if (image.save(path, "BMP"))
        return true;
    std::fprintf(stderr, "sample_pictures: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

// Answers 0 when both pictures are written, 1 when a write fails and 2 for wrong usage. No
// application object is made, which is enough for shapes on a QImage; drawing text would need one.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_pictures <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // If the first picture fails, the second is neither drawn nor written.
    const bool written = save(drawCyclist(), folder.filePath(QStringLiteral("HORIZONTAL.bmp")))
                         && save(drawFallingPerson(), folder.filePath(QStringLiteral("VERTIKAL.bmp")));
    return written ? 0 : 1;
}
