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

QImage frame(int n)
{
    QImage picture = groundPicture();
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

}  // namespace

TEST(OverlayTimeMarks, EachMarkStaysWithItsOwnPositionOfTheFallingBall)
{
    const QImage ground = groundPicture();
    ObjectFinder finder(ground, MinAutomaticThreshold);
    OverlayComposer composer(ground);
    std::vector<ObjectMask> masks;
    int frames = 0;
    for (int n = 0; ballY(n) + Radius + 2 < Height; ++n, ++frames) {
        const QImage picture = frame(n);
        masks.push_back(finder.find(picture));
        composer.place(picture, masks.back(), timeText(n));
    }
    composer.markTimes(boxLabels(), qRgb(255, 255, 200));
    const std::vector<OverlayComposer::TimeMark> &marks = composer.timeMarks();

    // The ball held at the top gets one mark naming the span; every later
    // position its own, in time order.
    ASSERT_EQ(int(marks.size()), frames - HeldFrames + 1);
    EXPECT_EQ(marks.front().text, QStringLiteral("0,00–0,16"));
    for (std::size_t k = 1; k < marks.size(); ++k)
        EXPECT_EQ(marks[k].text, timeText(HeldFrames - 1 + int(k))) << k;

    for (std::size_t k = 0; k < marks.size(); ++k) {
        const IntRect &label = marks[k].label;
        // Nearer its own position than any other.
        for (std::size_t other = 0; other < marks.size(); ++other)
            if (other != k) {
                EXPECT_LT(centreDistance(label, marks[k].object), centreDistance(label, marks[other].object))
                    << marks[k].text.toStdString() << " nearer " << marks[other].text.toStdString();
            }
        // Over no position of the ball and no other label, inside the picture.
        for (const ObjectMask &mask : masks)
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
