// The strip scripts/run.sh shows without a display must show the motion:
// the falling ball in every one of its strips.

#include "BatchRun.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace strobilo::testing;

namespace {

QStringList demoArguments()
{
    QFile file(QStringLiteral(STROBILO_DEMO_ARGUMENTS));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList arguments;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            arguments << QString::fromUtf8(line);
    return arguments;
}

// The ball's shades of red, and nothing else in the film.
bool isBallRed(QRgb pixel)
{
    return qRed(pixel) > 120 && qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60;
}

// Separate stretches of red along one axis: one per strip that shows the
// ball, when the strips lie along that axis. The ball's dark outline may
// part a pixel or two from the rest; strips lie further apart.
int redStretches(const QImage &image, bool alongX)
{
    constexpr int outline = 3;
    const int length = alongX ? image.width() : image.height();
    const int across = alongX ? image.height() : image.width();
    int stretches = 0;
    int lastRed = -outline - 2;
    for (int i = 0; i < length; ++i) {
        bool red = false;
        for (int j = 0; j < across && !red; ++j)
            red = isBallRed(alongX ? image.pixel(i, j) : image.pixel(j, i));
        if (red) {
            stretches += i - lastRed > outline + 1;
            lastRed = i;
        }
    }
    return stretches;
}

TEST(DemoStrip, ShowsTheFallingBallInEveryStrip)
{
    QTemporaryDir folder;
    const QString out = folder.filePath("demo.png");
    const BatchRun run =
        runBatch(QStringList{"strip", STROBILO_SAMPLE_DIR "/freier_fall.avi", "-o", out} + demoArguments());
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QRegularExpressionMatch strips = QRegularExpression(", (\\d+) strips,").match(run.out);
    ASSERT_TRUE(strips.hasMatch()) << qPrintable(run.out);
    const int count = strips.captured(1).toInt();
    EXPECT_GE(count, 10) << "too few strips to show a motion";

    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(std::max(redStretches(image, true), redStretches(image, false)), count);
}

}  // namespace
