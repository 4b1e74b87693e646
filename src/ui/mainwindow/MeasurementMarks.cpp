/*
 * Paints the motion measurement over the film picture, on a transparent child widget that covers
 * it. Nothing drawn is stored here: each paint reads the scale, origin and marks from the
 * measurement, the unfinished line from the measuring helper and the frame from the document, and
 * turns film points into widget points through the mouse helper's fit. Change signals from the
 * first three request the repaint. The helpers above draw in widget pixels, so points must be
 * converted before they are called.
 */
#include "ui/mainwindow/MeasurementMarks.h"

#include "core/document/Document.h"
#include "core/measure/LengthText.h"
#include "core/measure/MotionMeasurement.h"
#include "ui/mainwindow/PictureMeasuring.h"
#include "ui/mainwindow/PictureMouse.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>


namespace strobilo {

namespace {

// Thin lines in a bright colour on a dark rim, seen on light and dark films.
const QColor Rim(0, 0, 0, 170);
const QColor ScaleColour(255, 220, 0);
const QColor OriginColour(0, 230, 255);
// Green stands out on the red and dark objects films show most.
const QColor MarkColour(60, 255, 60);
// Sizes on the screen, whatever the zoom.
constexpr double TickLength = 5;
constexpr double AxisLength = 24;
constexpr double ArrowHead = 5;
constexpr double MarkRadius = 7;
constexpr double MarkCross = 2;

void drawRimmed(QPainter &painter, const QColor &colour, const QPainterPath &path)
{
    // The order matters: the 3 pixel rim goes down first and the 1 pixel colour over its middle,
    // leaving one dark pixel on either side.
    painter.strokePath(path, QPen(Rim, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path, QPen(colour, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Text on a dark box, its top-left corner at topLeft.
void drawLabel(QPainter &painter, const QColor &colour, QPointF topLeft, const QString &text)
{
    // The metrics give a rectangle relative to the text's baseline, so it is padded first and then
    // moved to the wanted corner.
    QRectF box = painter.fontMetrics().boundingRect(text).adjusted(-3, -1, 3, 1);
    box.moveTopLeft(topLeft);
    painter.fillRect(box, Rim);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

void drawScaleLine(QPainter &painter, const QLineF &line, const QString &label)
{
    // Ticks across both ends show where the length begins and ends.
    const QLineF across = line.normalVector().unitVector();
    // A unit normal times 5: for a line from (0, 0) to (100, 0) the tick is (0, -5), so each end
    // gets a stroke from 5 below to 5 above.
    const QPointF tick = (across.p2() - across.p1()) * TickLength;
    QPainterPath path;
    path.moveTo(line.p1());
    path.lineTo(line.p2());
    for (const QPointF end : {line.p1(), line.p2()}) {
        path.moveTo(end - tick);
        path.lineTo(end + tick);
    }
    drawRimmed(painter, ScaleColour, path);
    if (!label.isEmpty())
        drawLabel(painter, ScaleColour, line.center() + QPointF(6, 4), label);
}

void drawAxes(QPainter &painter, QPointF origin)
{
    const QPointF right = origin + QPointF(AxisLength, 0);
    // Widget y grows downwards, so up is a subtraction: an origin at (100, 100) puts this tip at
    // (100, 76).
    const QPointF up = origin - QPointF(0, AxisLength);
    QPainterPath path;
    path.moveTo(origin - QPointF(ArrowHead, 0));
    path.lineTo(right);
    path.lineTo(right + QPointF(-ArrowHead, -ArrowHead));
    path.moveTo(right);
    path.lineTo(right + QPointF(-ArrowHead, ArrowHead));
    path.moveTo(origin + QPointF(0, ArrowHead));
    path.lineTo(up);
    path.lineTo(up + QPointF(-ArrowHead, ArrowHead));
    path.moveTo(up);
    path.lineTo(up + QPointF(ArrowHead, ArrowHead));
    drawRimmed(painter, OriginColour, path);
    const QFontMetrics metrics = painter.fontMetrics();
    // Half the text height, plus the box's one pixel of padding, centres the label on the axis
    // tip.
    drawLabel(painter, OriginColour, right + QPointF(3, -metrics.height() / 2.0 - 1), QStringLiteral("x"));
    drawLabel(painter, OriginColour, up + QPointF(4, -metrics.height() / 2.0), QStringLiteral("y"));
}

void drawMark(QPainter &painter, QPointF at)
{
    // A ring around the position, a small cross on it.
    QPainterPath path;
    path.addEllipse(at, MarkRadius, MarkRadius);
    path.moveTo(at - QPointF(MarkCross, 0));
    path.lineTo(at + QPointF(MarkCross, 0));
    path.moveTo(at - QPointF(0, MarkCross));
    path.lineTo(at + QPointF(0, MarkCross));
    // Smoothing is for the round ring only; it is switched off again so that other lines stay
    // crisp.
    painter.setRenderHint(QPainter::Antialiasing);
    drawRimmed(painter, MarkColour, path);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace

MeasurementMarks::MeasurementMarks(const Document &document, const MotionMeasurement &measurement,
                                   const PictureMeasuring &measuring, const PictureMouse &mouse, QWidget &picture)
    : QWidget(&picture)
    , document_(document)
    , measurement_(measurement)
    , measuring_(measuring)
    , mouse_(mouse)
{
    // The widget lies over the whole picture and would otherwise take the clicks meant for it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(picture.rect());
    // No layout resizes this child, so it watches its parent's resize events to keep covering it.
    picture.installEventFilter(this);
    const auto redraw = [this] { update(); };
    connect(&measurement_, &MotionMeasurement::changed, this, redraw);
    connect(&measuring_, &PictureMeasuring::changed, this, redraw);
    connect(&document_, &Document::stateChanged, this, redraw);
}

bool MeasurementMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base class answers false, so the picture still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void MeasurementMarks::paintEvent(QPaintEvent *)
{
    if (!document_.hasFilm())
        return;
    const PictureFit &fit = mouse_.fit();
    const auto shown = [&fit](QPointF film) { return fit.shownPoint(film); };
    // Lines crisp, one screen pixel wide at any zoom.
    QPainter painter(this);
    if (const auto &scale = measurement_.scale())
        drawScaleLine(painter, QLineF(shown(scale->from), shown(scale->to)), metresText(scale->metres));
    // A line still being drawn has no known length yet, hence no label. It can appear together
    // with the scale already set.
    if (const auto &line = measuring_.lineInProgress())
        drawScaleLine(painter, QLineF(shown(line->p1()), shown(line->p2())), QString());
    if (const auto &origin = measurement_.origin())
        drawAxes(painter, shown(*origin));
    const PositionMarks &marks = measurement_.marks();
    // Marks are looked up by the current frame, so a frame without one shows none.
    if (const auto mark = marks.find(document_.position()); mark != marks.end())
        drawMark(painter, shown(mark->second));
}

}  // namespace strobilo
