/*
 * Holds the list of demonstration films and the functions that paint their scenes. Each entry
 * joins a file name and encoder settings with a painting function, which is called with a picture
 * and a time. A scene asks the motion for the position at that time, places it in metres on a
 * Stage and paints from back to front. Pictures depend on the time alone, so they can be painted
 * in any order.
 */
#include "SampleFilms.h"

#include "Motion.h"
#include "Stage.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace strobilo::samples {
namespace {

constexpr QSize pictureSize(640, 480);
constexpr AVRational filmRate{25, 1};

// The locale is fixed, so the decimal comma does not depend on the machine: 9.81 with 2 decimals
// gives 9,81.
QString germanNumber(double value, int decimals)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', decimals);
}

// Seen from the side: the ball falls beside an upright rule from the floor up.
void paintFreeFall(QImage &picture, double t)
{
    static const BouncingBall ball;
    // The origin is the point on the floor below the ball. At 190 pixels per metre the start
    // height of 1.8 m lies 342 pixels above it, at y = 98, clear of the caption.
    Stage stage(picture, QPointF(320, 440), 190);
    stage.paintBackground();
    stage.paintFloor(0);
    stage.paintRule(QPointF(-0.16, 0), QPointF(0, 1), 2.0, QPointF(-1, 0));
    stage.paintBall(QPointF(0, ball.heightAt(t)), ball.radius);
    stage.paintCaption("Freier Fall",
                       "Kugel aus " + metresText(ball.startHeight, 2) + " H\u00f6he losgelassen, g = " +
                           germanNumber(standardGravity, 2) + " m/s\u00b2, 25 Bilder/s");
}

// Seen from the front: the bob swings above a level rule centred under the pivot.
void paintPendulum(QImage &picture, double t)
{
    static const Pendulum pendulum;
    constexpr double pivotHeight = 1.12, bobRadius = 0.04;
    Stage stage(picture, QPointF(400, 450), 360);
    stage.paintBackground();
    const QPointF pivot(0, pivotHeight);
    QPainter &painter = stage.painter();
    // The dashed line shows the rest position and runs 0.06 m past the bob's centre there, so that
    // its end shows below the bob.
    painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    painter.drawLine(stage.toPixels(pivot), stage.toPixels(pivot - QPointF(0, pendulum.length + 0.06)));
    stage.paintRule(QPointF(-0.6, 0.05), QPointF(1, 0), 1.2, QPointF(0, -1));

    const double angle = pendulum.angleAt(t);
    // Heights grow upwards in metres, hence the minus before the cosine: at angle 0 the bob hangs
    // straight below the pivot, 0.12 m above the origin.
    const QPointF bob = pivot + QPointF(std::sin(angle), -std::cos(angle)) * pendulum.length;
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.drawLine(stage.toPixels(pivot), stage.toPixels(bob));
    // The mount is painted after the thread and ends at the pivot's height, so the thread seems to
    // come out of its lower edge.
    painter.fillRect(QRectF(stage.toPixels(pivot) - QPointF(40, 8), QSizeF(80, 8)), QColor(70, 70, 70));
    stage.paintBall(bob, bobRadius);
    stage.paintCaption("Fadenpendel", "l = " + metresText(pendulum.length, 2) + ", aus " +
                                          germanNumber(pendulum.startAngle * 180 / std::numbers::pi, 0) +
                                          "\u00b0 losgelassen, 25 Bilder/s");
}

// Seen from the side: the ball rolls down a wedge along a rule on its surface,
// then on along the floor.
void paintRollingBall(QImage &picture, double t)
{
    static const RollingBall ball;
    Stage stage(picture, QPointF(30, 400), 300);
    stage.paintBackground();
    stage.paintFloor(0);
    // A unit vector, so that multiplying it by metres travelled gives a place on the slope. The
    // default wedge is 0.347 m high and 1.97 m long at the floor.
    const QPointF down(std::cos(ball.slopeAngle), -std::sin(ball.slopeAngle));
    const QPointF top(0, ball.slopeLength * std::sin(ball.slopeAngle));
    const QPointF bottom = top + down * ball.slopeLength;
    QPainter &painter = stage.painter();
    painter.setPen(QPen(QColor(90, 60, 30), 1));
    painter.setBrush(QColor(176, 128, 80));
    painter.drawPolygon(QPolygonF({stage.toPixels(top), stage.toPixels(bottom), stage.toPixels({0, 0})}));
    // The unit vector at right angles to the slope, pointing down into the wedge. Its negative
    // carries the ball's centre away from the surface.
    const QPointF intoWedge(-std::sin(ball.slopeAngle), -std::cos(ball.slopeAngle));
    // The rule ends where the wedge is still thick enough to hold it.
    stage.paintRule(top + intoWedge * 0.03, down, 1.5, intoWedge);

    // The distance belongs to the point of contact, so the centre is set one radius off the
    // ground. Past the slope's end the remaining distance is laid along the floor and the offset
    // turns upright.
    const double travelled = ball.distanceAt(t);
    const QPointF contact = travelled < ball.slopeLength ? top + down * travelled
                                                         : QPointF(bottom.x() + travelled - ball.slopeLength, 0);
    const QPointF up = travelled < ball.slopeLength ? -intoWedge : QPointF(0, 1);
    // Rolling without slipping turns the ball by distance over radius. The sign is negative
    // because rolling to the right is clockwise, while paintBall turns anticlockwise for positive
    // angles.
    stage.paintBall(contact + up * ball.radius, ball.radius, -travelled / ball.radius);
    stage.paintCaption("Rollende Kugel", "Vollkugel rollt eine schiefe Ebene hinab, Neigung " +
                                             germanNumber(ball.slopeAngle * 180 / std::numbers::pi, 0) +
                                             "\u00b0, 25 Bilder/s");
}

fixtures::VideoSettings encoding(const char *container, const char *encoder)
{
    fixtures::VideoSettings settings;
    settings.container = container;
    settings.encoder = encoder;
    settings.size = pictureSize;
    settings.frameRate = filmRate;
    settings.quantizer = 3;
    return settings;
}

std::vector<SampleFilm> makeSampleFilms()
{
    std::vector<SampleFilm> films;
    // Each change through films.back() belongs to the entry just added, so it must stay ahead of
    // the next push_back. A group of 25 pictures at 25 per second puts a key frame at least once a
    // second. Three seconds take in four bounces.
    films.push_back({"freier_fall.avi", encoding("avi", "mpeg4"), 3.0, paintFreeFall});
    films.back().settings.gopSize = 25;

    films.push_back({"pendel.mpg", encoding("mpeg", "mpeg1video"), 4.4, paintPendulum});
    films.back().settings.gopSize = 15;
    films.back().settings.maxBFrames = 2;
    films.back().settings.muxerOptions = {{"muxrate", "8000000"}};

    films.push_back({"rollende_kugel.avi", encoding("avi", "mjpeg"), 2.4, paintRollingBall});
    films.back().settings.quantizer = 4;
    return films;
}

}  // namespace

const std::vector<SampleFilm> &sampleFilms()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<SampleFilm> films = makeSampleFilms();
    return films;
}

}  // namespace strobilo::samples
