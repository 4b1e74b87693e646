// Scale bars and position crosses drawn into strips and the overlay by
// strobilo-batch, on the moving disc, whose positions are known: the bar as
// long as its round length at the film's scale and labelled, a cross on
// each position, and nothing changed without the options.

#include "BatchRun.h"
#include "FilmFixtures.h"

#include "core/overlay/OverlayComposer.h"
#include "core/strip/ScaleBar.h"
#include "fixtures/MovingDisc.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace strobilo;
using namespace strobilo::testing;
using fixtures::MovingDisc;

namespace {

// The scene of the disc, below its frame code; 0.25 m over 100 pixels.
const QString Excerpt = QStringLiteral("0,224,320,360");
constexpr int ExcerptTop = 224;
const QString Scale = QStringLiteral("10,20,110,20,0.25");
constexpr double PixelsPerMetre = 400;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isBlack(QRgb c)
{
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}

// The longest run of black pixels along a row: the scale bar, where one is.
struct BlackRun {
    int length = 0;
    int left = 0;
    int y = 0;
};

BlackRun longestBlackRun(const QImage &picture)
{
    BlackRun best;
    for (int y = 0; y < picture.height(); ++y) {
        int length = 0;
        for (int x = 0; x <= picture.width(); ++x) {
            if (x < picture.width() && isBlack(picture.pixel(x, y))) {
                ++length;
                continue;
            }
            if (length > best.length)
                best = BlackRun{length, x - length, y};
            length = 0;
        }
    }
    return best;
}

int darkPixelsIn(const QImage &picture, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += picture.rect().contains(x, y) && isBlack(picture.pixel(x, y));
    return count;
}

// Pixels of a cross's colours (or of the one given) round centre.
int crossPixelsNear(const QImage &picture, QPoint centre, int reach, std::optional<QRgb> only = std::nullopt)
{
    int count = 0;
    for (int y = centre.y() - reach; y <= centre.y() + reach; ++y)
        for (int x = centre.x() - reach; x <= centre.x() + reach; ++x) {
            if (!picture.rect().contains(x, y))
                continue;
            const QRgb c = picture.pixel(x, y);
            count += only ? c == *only
                          : std::find(std::begin(CrossColours), std::end(CrossColours), c) != std::end(CrossColours);
        }
    return count;
}

}  // namespace

TEST(ScaleBar, TheLargestRoundLengthTakingAtMostAThirdOfTheRoom)
{
    struct Case {
        double pixelsPerMetre;
        int room;
        std::optional<double> metres;
        const char *text;
    };
    const Case cases[] = {
        {400, 320, 0.2, "20 cm"},    // 50 cm would take 200 of 320
        {400, 300, 0.2, "20 cm"},    // 80 pixels, 100 would be just above a third
        {100, 1000, 2, "2 m"},
        {1, 4000, 1000, "1 km"},
        {20000, 320, 0.005, "5 mm"},
        {100, 20, std::nullopt, ""},  // 10 cm is too long, 5 cm too short to read
        {0, 1000, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        const std::optional<ScaleBar> bar = roundScaleBar(c.pixelsPerMetre, c.room);
        ASSERT_EQ(bar.has_value(), c.metres.has_value()) << c.pixelsPerMetre << " " << c.room;
        if (!bar)
            continue;
        EXPECT_DOUBLE_EQ(bar->metres, *c.metres);
        EXPECT_EQ(bar->pixels, std::lround(*c.metres * c.pixelsPerMetre));
        EXPECT_EQ(bar->text, QString::fromUtf8(c.text));
    }
}

class PictureMarks : public ::testing::Test {
protected:
    QTemporaryDir folder;

    QString make(const QString &command, const QString &name, const QStringList &options)
    {
        const QString output = folder.filePath(name);
        const BatchRun run = runBatch(QStringList{command, fixturePath("moving_disc.avi"), QStringLiteral("-o"), output,
                                                  QStringLiteral("--excerpt"), Excerpt, QStringLiteral("--pixel-format"),
                                                  QStringLiteral("1")}
                                      + options);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        return output;
    }
};

TEST_F(PictureMarks, OverlayBarIsItsRoundLengthAtTheFilmsScaleAndLabelled)
{
    const QImage picture(make(QStringLiteral("overlay"), QStringLiteral("bar.png"),
                              {QStringLiteral("--scale"), Scale, QStringLiteral("--scale-bar"),
                               QStringLiteral("--time-marks"), QStringLiteral("0")}));
    ASSERT_FALSE(picture.isNull());
    // 320 pixels wide: 20 cm, 80 pixels.
    const BlackRun bar = longestBlackRun(picture);
    EXPECT_NEAR(bar.length, 0.2 * PixelsPerMetre, 1);
    // The label stands right above the bar, over its width.
    EXPECT_GT(darkPixelsIn(picture, QRect(bar.left, bar.y - 16, bar.length, 14)), 20);
}

TEST_F(PictureMarks, StripBarIsItsRoundLengthInTheLastExcerpt)
{
    const QImage picture(make(QStringLiteral("strip"), QStringLiteral("strip.png"),
                              {QStringLiteral("--scene"), QStringLiteral("0:9"), QStringLiteral("--time-lapse"),
                               QStringLiteral("3"), QStringLiteral("--scale"), Scale, QStringLiteral("--scale-bar")}));
    ASSERT_FALSE(picture.isNull());
    const BlackRun bar = longestBlackRun(picture);
    EXPECT_NEAR(bar.length, 0.2 * PixelsPerMetre, 1);
    EXPECT_GT(darkPixelsIn(picture, QRect(bar.left, bar.y - 16, bar.length, 14)), 20);
    // Horizontal strips, top to bottom: the last excerpt ends at the bottom.
    EXPECT_GT(bar.y, picture.height() - 140);
}

TEST_F(PictureMarks, OverlayCrossesStandOnTheDiscsPositions)
{
    const QImage picture(make(QStringLiteral("overlay"), QStringLiteral("crosses.png"),
                              {QStringLiteral("--time-lapse"), QStringLiteral("3"), QStringLiteral("--time-marks"),
                               QStringLiteral("0"), QStringLiteral("--crosses")}));
    ASSERT_FALSE(picture.isNull());
    int crosses = 0;
    for (int frame = 0; frame < MovingDisc::FrameCount; frame += 3) {
        const QPointF centre = MovingDisc::centreAt(frame) - QPointF(0, ExcerptTop);
        const QPoint pixel(int(std::floor(centre.x())), int(std::floor(centre.y())));
        // Within a pixel of the truth a cross's arms cross the 3 x 3 pixels
        // round it at least three times.
        EXPECT_GE(crossPixelsNear(picture, pixel, 1), 3) << "frame " << frame;
        // Its arms reach out CrossArm pixels.
        EXPECT_GE(crossPixelsNear(picture, pixel, CrossArm + 1), 4 * CrossArm) << "frame " << frame;
        // Blue, the colour farthest from the yellow disc's.
        EXPECT_GE(crossPixelsNear(picture, pixel, 1, CrossColours[2]), 3) << "frame " << frame;
        ++crosses;
    }
    EXPECT_EQ(crosses, 16);
}

TEST_F(PictureMarks, WithoutTheOptionsNothingIsDrawn)
{
    // Without time marks, whose leader lines are black too.
    const QStringList clean{QStringLiteral("--time-marks"), QStringLiteral("0")};
    const QString plain = make(QStringLiteral("overlay"), QStringLiteral("plain.bmp"), clean);
    // A scale alone draws nothing.
    const QString scaled =
        make(QStringLiteral("overlay"), QStringLiteral("scaled.bmp"), clean + QStringList{QStringLiteral("--scale"), Scale});
    ASSERT_FALSE(fileBytes(plain).isEmpty());
    EXPECT_EQ(fileBytes(plain), fileBytes(scaled));
    const QImage picture(plain);
    EXPECT_EQ(crossPixelsNear(picture, QPoint(picture.width() / 2, picture.height() / 2), picture.width()), 0);
    EXPECT_LT(longestBlackRun(picture).length, 20);

    const BatchRun alone = runBatch({QStringLiteral("overlay"), fixturePath("moving_disc.avi"), QStringLiteral("-o"),
                                     folder.filePath(QStringLiteral("x.bmp")), QStringLiteral("--scale-bar")});
    EXPECT_NE(alone.exitCode, 0);
    EXPECT_TRUE(alone.err.contains(QStringLiteral("--scale-bar needs --scale"))) << qPrintable(alone.err);
}
