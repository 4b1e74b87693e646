// Where the stroboscopic picture's time marks go, on a falling ball: held
// still at the top for a few frames, then dropped, its positions first
// overlapping, then ever farther apart.

#include "core/overlay/ObjectMask.h"
#include "core/overlay/OverlayComposer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace strobilo;

namespace {

constexpr int Width = 200;
constexpr int Height = 420;
constexpr int Radius = 9;
constexpr int HeldFrames = 5;
constexpr double FramesPerSecond = 25;
// The label box every mark gets, whatever its text.
constexpr int LabelWidth = 34;
constexpr int LabelHeight = 13;

QRgb groundAt(int x, int y)
{
    return qRgb(90 + x % 40, 120 + y % 30, 110);
}

QImage groundPicture()
{
    QImage picture(Width, Height, QImage::Format_RGB888);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixelColor(x, y, QColor::fromRgb(groundAt(x, y)));
    return picture;
}

// The ball's height in frame n: held, then falling (3 pixels after the
// first frame of the fall, then ever faster).
double ballY(int n)
{
    const int falling = std::max(0, n - (HeldFrames - 1));
    return 30 + 3.0 * falling * falling;
}

QImage frame(int n, const QImage &ground = groundPicture())
{
    QImage picture = ground;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 40, 30));
    painter.drawEllipse(QPointF(Width / 2.0, ballY(n)), Radius, Radius);
    return picture;
}

QString timeText(int n)
{
    return QString::asprintf("%5.2f", n / FramesPerSecond).replace(QLatin1Char('.'), QLatin1Char(','));
}

LabelDrawing boxLabels()
{
    return LabelDrawing{[](double, int) { return QString(); },
                        [](QPainter &painter, int x, int y, int, const QString &) {
                            painter.fillRect(x, y, LabelWidth, LabelHeight, painter.brush());
                        },
                        [](int x, int y, int, const QString &) {
                            return IntRect{x, y, x + LabelWidth, y + LabelHeight};
                        }};
}

double centreDistance(const IntRect &label, const IntRect &object)
{
    return std::hypot((label.left + label.right - object.left - object.right) / 2.0,
                      (label.top + label.bottom - object.top - object.bottom) / 2.0);
}

struct FallingBall {
    std::vector<ObjectMask> masks;
    std::vector<OverlayComposer::TimeMark> marks;
    int frames = 0;
};

// The ball dropped in front of ground, every frame placed and marked.
FallingBall dropBall(const QImage &ground)
{
    ObjectFinder finder(ground, MinAutomaticThreshold);
    OverlayComposer composer(ground);
    FallingBall ball;
    for (int n = 0; ballY(n) + Radius + 2 < Height; ++n, ++ball.frames) {
        const QImage picture = frame(n, ground);
        ball.masks.push_back(finder.find(picture));
        composer.place(picture, ball.masks.back(), timeText(n));
    }
    composer.markTimes(boxLabels(), qRgb(255, 255, 200));
    ball.marks = composer.timeMarks();
    return ball;
}

// Each label lies nearer its own position than any other, over no position
// of the ball and no other label, inside the picture.
void verifyEachMarkNamesItsOwnPosition(const FallingBall &ball)
{
    const std::vector<OverlayComposer::TimeMark> &marks = ball.marks;
    for (std::size_t k = 0; k < marks.size(); ++k) {
        const IntRect &label = marks[k].label;
        for (std::size_t other = 0; other < marks.size(); ++other)
            if (other != k) {
                EXPECT_LT(centreDistance(label, marks[k].object), centreDistance(label, marks[other].object))
                    << marks[k].text.toStdString() << " nearer " << marks[other].text.toStdString();
            }
        for (const ObjectMask &mask : ball.masks)
            for (int y = label.top; y < label.bottom; ++y)
                for (int x = label.left; x < label.right; ++x)
                    ASSERT_FALSE(mask.contains(x, y)) << marks[k].text.toStdString();
        for (std::size_t other = k + 1; other < marks.size(); ++other) {
            const IntRect &b = marks[other].label;
            EXPECT_FALSE(label.left < b.right && b.left < label.right && label.top < b.bottom && b.top < label.bottom);
        }
        EXPECT_TRUE(label.left >= 0 && label.top >= 0 && label.right <= Width && label.bottom <= Height);
    }
}

}  // namespace

TEST(OverlayTimeMarks, EachMarkStaysWithItsOwnPositionOfTheFallingBall)
{
    const FallingBall ball = dropBall(groundPicture());
    const std::vector<OverlayComposer::TimeMark> &marks = ball.marks;

    // The ball held at the top gets one mark naming the span; every later
    // position its own, in time order.
    ASSERT_EQ(int(marks.size()), ball.frames - HeldFrames + 1);
    EXPECT_EQ(marks.front().text, QStringLiteral("0,00–0,16"));
    for (std::size_t k = 1; k < marks.size(); ++k)
        EXPECT_EQ(marks[k].text, timeText(HeldFrames - 1 + int(k))) << k;
    verifyEachMarkNamesItsOwnPosition(ball);
}

// A scale painted on the scene beside the ball's path, as in a classroom
// film: a black and white bar with ticks and writing at them to the right,
// where the labels would go first, and writing at two heights to the left.
// The marks go where the ground is calm and cover none of it.
TEST(OverlayTimeMarks, MarksKeepOffAScalePaintedOnTheScene)
{
    QImage ground = groundPicture();
    QImage scale(ground.size(), QImage::Format_ARGB32);
    scale.fill(Qt::transparent);
    {
        QPainter painter(&scale);
        const int bar = Width / 2 + Radius + 6;
        for (int y = 20; y < Height - 10; y += 20)
            painter.fillRect(bar, y, 4, 20, (y / 20) % 2 ? Qt::black : Qt::white);
        for (int y = 20; y < Height - 10; y += 40) {
            painter.fillRect(bar + 4, y, 6, 1, Qt::black);
            // "1,0 m" as strokes of two-pixel-wide glyphs.
            for (int glyph = 0; glyph < 4; ++glyph)
                painter.fillRect(bar + 13 + 5 * glyph, y - 4, 2, 8, QColor(20, 20, 20));
        }
        for (int y : {120, 260})
            for (int glyph = 0; glyph < 5; ++glyph)
                painter.fillRect(Width / 2 - Radius - 40 + 6 * glyph, y, 3, 9, QColor(20, 20, 20));
    }
    {
        QPainter painter(&ground);
        painter.drawImage(0, 0, scale);
    }
    const FallingBall ball = dropBall(ground);

    ASSERT_EQ(int(ball.marks.size()), ball.frames - HeldFrames + 1);
    verifyEachMarkNamesItsOwnPosition(ball);
    for (const OverlayComposer::TimeMark &mark : ball.marks)
        for (int y = mark.label.top; y < mark.label.bottom; ++y)
            for (int x = mark.label.left; x < mark.label.right; ++x)
                ASSERT_EQ(qAlpha(scale.pixel(x, y)), 0) << mark.text.toStdString() << " covers the scale at " << x
                                                        << "," << y;
}

// A frame where nothing moves gets no mark.
TEST(OverlayTimeMarks, NoMarkWithoutAnObject)
{
    const QImage ground = groundPicture();
    ObjectFinder finder(ground, MinAutomaticThreshold);
    OverlayComposer composer(ground);
    composer.place(ground, finder.find(ground), timeText(0));
    const QImage picture = frame(12);
    composer.place(picture, finder.find(picture), timeText(1));
    composer.markTimes(boxLabels(), qRgb(255, 255, 200));
    ASSERT_EQ(composer.timeMarks().size(), 1u);
    EXPECT_EQ(composer.timeMarks().front().text, timeText(1));
}

// Where two separate things moved, the mark goes beside the larger.
TEST(OverlayTimeMarks, BesideTheLargestOfSeveralObjects)
{
    const QImage ground = groundPicture();
    QImage picture = ground;
    {
        QPainter painter(&picture);
        painter.fillRect(20, 100, 6, 6, QColor(20, 20, 220));
        painter.fillRect(120, 300, 24, 24, QColor(20, 20, 220));
    }
    ObjectFinder finder(ground, MinAutomaticThreshold);
    OverlayComposer composer(ground);
    composer.place(picture, finder.find(picture), timeText(3));
    composer.markTimes(boxLabels(), qRgb(255, 255, 200));
    ASSERT_EQ(composer.timeMarks().size(), 1u);
    const IntRect &object = composer.timeMarks().front().object;
    EXPECT_TRUE(object.left >= 115 && object.right <= 149 && object.top >= 295 && object.bottom <= 329);
    const IntRect &label = composer.timeMarks().front().label;
    EXPECT_LT(centreDistance(label, IntRect{120, 300, 144, 324}), centreDistance(label, IntRect{20, 100, 26, 106}));
}
