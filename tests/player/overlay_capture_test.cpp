// The stroboscopic picture over a real film: a disc going round a figure of
// eight over a noisy, textured, compressed background. The disc must show at
// every captured position and nowhere else, the background everywhere else;
// time marks keep off the discs; the memory budget never changes a pixel.

#include "FilmFixtures.h"
#include "../core/FileSizeLimit.h"

#include "core/image/BmpFile.h"
#include "core/overlay/OverlayCapture.h"
#include "core/overlay/WorkingSpaceShort.h"
#include "fixtures/MovingDisc.h"
#include "core/strip/PlayerCapture.h"
#include "player/MediaPlayer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace strobilo;
using namespace strobilo::testing;
using fixtures::MovingDisc;

namespace {

// The excerpt: the scene below the frame code.
constexpr IntRect Scene{0, MovingDisc::SceneTop, MovingDisc::Width, MovingDisc::Height};

struct Film {
    Film() { lengthFrames = player.open(fixturePath("moving_disc.avi")).frames; }
    MediaPlayer player;
    int lengthFrames = 0;
};

// Labels painted as plain boxes of their extent, 30 x 12 pixels from the
// reference point, so their place can be checked without a font.
struct BoxLabels {
    LabelDrawing drawing()
    {
        return LabelDrawing{[](double seconds, int decimals) { return QString::number(seconds, 'f', decimals); },
                            [this](QPainter &painter, int x, int y, int, const QString &) {
                                painter.fillRect(x, y, 30, 12, painter.brush().color());
                                boxes.push_back({x, y, x + 30, y + 12});
                            },
                            [](int x, int y, int, const QString &) { return IntRect{x, y, x + 30, y + 12}; }};
    }
    std::vector<IntRect> boxes;
};

OverlaySettings overlaySettings(int timeLapse, bool timeMarks)
{
    OverlaySettings s;
    s.sourceRect = Scene;
    s.timeLapse = timeLapse;
    s.timeMarks = timeMarks;
    s.timeStep = 0.04 * timeLapse;
    s.pixelFormat = 1;
    s.backColor = 0x0000FFFF;  // yellow boxes
    return s;
}

std::vector<QPointF> capturedCentres(const OverlayCapture &capture)
{
    std::vector<QPointF> centres;
    for (const OverlayPosition &p : capture.positions())
        centres.push_back(MovingDisc::centreAt(p.frame) - QPointF(Scene.left, Scene.top));
    return centres;
}

double distanceToNearest(const std::vector<QPointF> &centres, QPointF p)
{
    double nearest = 1e9;
    for (const QPointF &c : centres)
        nearest = std::min(nearest, std::hypot(p.x() - c.x(), p.y() - c.y()));
    return nearest;
}

int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

struct OverlayCase {
    const char *name;
    int sceneStart, sceneEnd, timeLapse;
};

void PrintTo(const OverlayCase &c, std::ostream *out)
{
    *out << c.name;
}

class OverlayOfMovingDisc : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(OverlayOfMovingDisc, ShowsTheDiscAtEveryCapturedPositionAndTheBackgroundEverywhereElse)
{
    const OverlayCase &c = GetParam();
    Film film;
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    BoxLabels labels;
    OverlayCapture capture(stepper, pictures, labels.drawing());
    const CaptureScene scene = captureScene(c.sceneStart, c.sceneEnd, film.lengthFrames);

    const std::optional<StripImage> image = capture.run(overlaySettings(c.timeLapse, false), scene);

    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(QSize(image->width(), image->height()), QSize(Scene.right - Scene.left, Scene.bottom - Scene.top));
    std::vector<int> expectedFrames;
    for (int f = scene.first; f <= scene.last; f += c.timeLapse)
        expectedFrames.push_back(f);
    ASSERT_EQ(capture.positions().size(), expectedFrames.size());
    const std::vector<QPointF> centres = capturedCentres(capture);
    for (std::size_t i = 0; i < expectedFrames.size(); ++i) {
        const OverlayPosition &p = capture.positions()[i];
        EXPECT_EQ(p.frame, expectedFrames[i]);
        EXPECT_NEAR(p.seconds, i * 0.04 * c.timeLapse, 1e-9) << p.frame;
        ASSERT_TRUE(p.found) << p.frame;
        // Pixel x covers x to x + 1; the centre found is the nearest pixel's.
        EXPECT_LE(std::abs(p.centre.x + 0.5 - centres[i].x()), 1.0) << p.frame;
        EXPECT_LE(std::abs(p.centre.y + 0.5 - centres[i].y()), 1.0) << p.frame;
    }

    QImage background(MovingDisc::Width, MovingDisc::Height, QImage::Format_RGB32);
    MovingDisc::paintBackground(background);
    const QImage truth = background.copy(toQRect(Scene));
    std::int64_t backgroundPixels = 0, backgroundDifference = 0, strayPixels = 0;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            const double away = distanceToNearest(centres, QPointF(x + 0.5, y + 0.5));
            const QRgb shown = image->pixel(x, y);
            if (away <= MovingDisc::Radius - 1.5) {
                // The codec's block edges darken the disc by up to about 130;
                // the background lies at least 235 from its colour.
                EXPECT_LT(colourDistance(shown, MovingDisc::Colour), 150) << x << "," << y;
            } else if (away >= MovingDisc::Radius + 2) {
                const int d = colourDistance(shown, truth.pixel(x, y));
                ++backgroundPixels;
                backgroundDifference += d;
                strayPixels += d > 90;
            }
        }
    }
    // Compression and the noise's median leave a few levels a channel.
    EXPECT_LT(double(backgroundDifference) / backgroundPixels, 3 * 4.0);
    EXPECT_LT(strayPixels, backgroundPixels / 2000);
}

// moving_disc.avi: 48 frames; the disc rests on frames 20 to 29 and passes
// the figure's middle twice.
INSTANTIATE_TEST_SUITE_P(
    Scenes, OverlayOfMovingDisc,
    ::testing::Values(OverlayCase{"wholeFilmEverySecondFrame", 0, 48, 2}, OverlayCase{"everyFrame", 0, 47, 1},
                      OverlayCase{"sceneInsideFilmEveryThird", 5, 41, 3}),
    [](const ::testing::TestParamInfo<OverlayCase> &info) { return info.param.name; });

TEST(OverlayCapture, TimeMarksSitBesideTheirDiscsAndChangeNothingElse)
{
    Film film;
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    BoxLabels labels;
    OverlayCapture capture(stepper, pictures, labels.drawing());
    const CaptureScene scene = captureScene(0, 48, film.lengthFrames);
    const std::optional<StripImage> plain = capture.run(overlaySettings(4, false), scene);
    ASSERT_TRUE(labels.boxes.empty());
    const std::optional<StripImage> marked = capture.run(overlaySettings(4, true), scene);
    ASSERT_TRUE(plain && marked);

    const std::vector<QPointF> centres = capturedCentres(capture);
    ASSERT_EQ(labels.boxes.size(), centres.size());
    for (std::size_t i = 0; i < labels.boxes.size(); ++i) {
        const IntRect &box = labels.boxes[i];
        const QPointF boxCentre((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
        EXPECT_LT(std::hypot(boxCentre.x() - centres[i].x(), boxCentre.y() - centres[i].y()), 50) << i;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                ASSERT_GT(distanceToNearest(centres, QPointF(x + 0.5, y + 0.5)), MovingDisc::Radius) << i;
    }
    const auto inABox = [&](int x, int y) {
        return std::any_of(labels.boxes.begin(), labels.boxes.end(), [&](const IntRect &b) {
            return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
        });
    };
    for (int y = 0; y < plain->height(); ++y)
        for (int x = 0; x < plain->width(); ++x)
            ASSERT_EQ(marked->pixel(x, y), inABox(x, y) ? qRgb(255, 255, 0) : plain->pixel(x, y)) << x << "," << y;
}

TEST(OverlayCapture, TheSamePictureByteForByteWhateverTheMemoryBudget)
{
    Film film;
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    BoxLabels labels;
    OverlayCapture capture(stepper, pictures, labels.drawing());
    const CaptureScene scene = captureScene(3, 46, film.lengthFrames);
    // More frames than the background sample holds.
    OverlaySettings settings = overlaySettings(1, true);
    settings.pixelFormat = 0;

    const std::optional<StripImage> held = capture.run(settings, scene);
    ASSERT_EQ(capture.framesInFile(), 0);
    const std::vector<OverlayPosition> heldPositions = capture.positions();
    const int heldThreshold = capture.threshold();
    // No room in memory: every frame waits in the file, and the background
    // and the noise are worked out a row at a time.
    capture.setFrameBudget(1);
    const std::optional<StripImage> filed = capture.run(settings, scene);
    ASSERT_TRUE(held && filed);
    EXPECT_EQ(capture.framesInFile(), int(heldPositions.size()));
    EXPECT_EQ(capture.threshold(), heldThreshold);
    EXPECT_EQ(encodeBmp(*filed), encodeBmp(*held));
    ASSERT_EQ(capture.positions().size(), heldPositions.size());
    for (std::size_t i = 0; i < heldPositions.size(); ++i)
        EXPECT_EQ(capture.positions()[i].centre, heldPositions[i].centre) << i;
}

TEST(OverlayCapture, NoRoomForTheFramesSaysHowMuchWasNeeded)
{
    Film film;
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    BoxLabels labels;
    OverlayCapture capture(stepper, pictures, labels.drawing());
    const CaptureScene scene = captureScene(3, 46, film.lengthFrames);
    const OverlaySettings settings = overlaySettings(1, true);
    // Memory for two frames; the file may not grow past one more.
    const QRect excerpt = toQRect(settings.sourceRect).normalized();
    const std::int64_t frameBytes = std::int64_t((3 * excerpt.width() + 3) / 4 * 4) * excerpt.height();
    capture.setFrameBudget(2 * frameBytes);
    const strobilo::testing::FileSizeLimit limit(frameBytes + 1);
    try {
        capture.run(settings, scene);
        FAIL() << "the run went through without room for its frames";
    } catch (const WorkingSpaceShort &error) {
        EXPECT_EQ(error.place(), WorkingSpaceShort::Place::TemporaryFile);
        EXPECT_EQ(error.bytesNeeded(), (scene.last - scene.first + 1 - 2) * frameBytes);
        EXPECT_FALSE(error.systemReason().isEmpty());
    }
}

TEST(OverlayCapture, ReportsProgressToTheEndAndCanBeAbandoned)
{
    Film film;
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    BoxLabels labels;
    OverlayCapture capture(stepper, pictures, labels.drawing());
    const CaptureScene scene = captureScene(0, 48, film.lengthFrames);

    std::vector<std::pair<int, int>> reports;
    const OverlayProgress watched{[&](int done, int total) { reports.push_back({done, total}); }, {}};
    ASSERT_TRUE(capture.run(overlaySettings(4, true), scene, watched));
    ASSERT_FALSE(reports.empty());
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].first, reports[i - 1].first + 1);
    EXPECT_EQ(reports.back(), std::make_pair(24, 24));

    for (const int stopAt : {3, 18}) {
        int asked = 0;
        const OverlayProgress stopping{{}, [&] { return ++asked == stopAt; }};
        EXPECT_FALSE(capture.run(overlaySettings(4, true), scene, stopping)) << stopAt;
        EXPECT_EQ(asked, stopAt);
    }
}

}  // namespace
