// The stroboscopic picture over a real film: a disc going round a figure of
// eight over a noisy, textured, compressed background. The disc must show at
// every captured position and nowhere else, the background everywhere else;
// time marks keep off the discs; neither the memory budget nor the cores
// change a pixel.

#include "FilmFixtures.h"
#include "../core/CoreLimit.h"
#include "../core/FileSizeLimit.h"

#include "core/image/BmpFile.h"
#include "core/overlay/OverlayCapture.h"
#include "core/overlay/WorkingSpaceShort.h"
#include "fixtures/MovingDisc.h"
#include "core/strip/PlayerCapture.h"
#include "core/film/PictureKeeper.h"
#include "player/MediaPlayer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace strobilo;
using namespace strobilo::testing;
using fixtures::MovingDisc;

namespace {

// The excerpt: the scene below the frame code.
constexpr IntRect Scene{0, MovingDisc::SceneTop, MovingDisc::Width, MovingDisc::Height};

// Stepper and picture sources made from the player must not outlive this struct.
struct Film {
    Film() { lengthFrames = player.open(fixturePath("moving_disc.avi")).frames; }
    MediaPlayer player;
    int lengthFrames = 0;
};

// Labels painted as plain boxes of their extent, 30 x 12 pixels from the
// reference point, so their place can be checked without a font.
struct BoxLabels {
    // Gives the capture its label functions: the text for a time, the painting and the extent. The
    // last two must describe the same box, or a label would be placed by one rectangle and painted
    // over another. The painting function holds a pointer to this object, which must therefore
    // outlive the capture using it.
    LabelDrawing drawing()
    {
        return LabelDrawing{[](double seconds, int decimals) { return QString::number(seconds, 'f', decimals); },
                            [this](QPainter &painter, int x, int y, int, const QString &) {
                                painter.fillRect(x, y, 30, 12, painter.brush().color());
                                // Boxes gather over successive runs and are not cleared, so a test
                                // that counts them must know which runs painted.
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
    // The film runs at 25 frames/s, so a mark falls due at each captured frame: a time lapse of 4
    // gives a step of 0.16 s.
    s.timeStep = 0.04 * timeLapse;
    s.pixelFormat = 1;
    // Red is the lowest byte: red 255, green 255 and blue 0, which the time mark test looks for as
    // qRgb(255, 255, 0).
    s.backColor = 0x0000FFFF;  // yellow boxes
    return s;
}

// The true centres, computed from the frame numbers in the capture's latest positions and not from
// the centres it found, so that the capture is not measured against itself. They are moved from
// the film's picture into the excerpt, whose corner is pixel 0, 0 of the captured image.
std::vector<QPointF> capturedCentres(const OverlayCapture &capture)
{
    std::vector<QPointF> centres;
    for (const OverlayPosition &p : capture.positions())
        centres.push_back(MovingDisc::centreAt(p.frame) - QPointF(Scene.left, Scene.top));
    return centres;
}

// Without centres the result is 1e9, which makes a pixel count as background.
double distanceToNearest(const std::vector<QPointF> &centres, QPointF p)
{
    double nearest = 1e9;
    for (const QPointF &c : centres)
        nearest = std::min(nearest, std::hypot(p.x() - c.x(), p.y() - c.y()));
    return nearest;
}

// The sum over three channels, from 0 for equal colours to 765 for black against white. The limits
// in the tests are in this unit: 90 may be 30 in each channel.
int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The end may equal the film's length, as in the scene 0 to 48 of a film with 48 frames;
// captureScene turns the pair into a first and a last frame.
struct OverlayCase {
    const char *name;
    int sceneStart, sceneEnd, timeLapse;
};

// googletest finds this through the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const OverlayCase &c, std::ostream *out)
{
    *out << c.name;
}

class OverlayOfMovingDisc : public ::testing::TestWithParam<OverlayCase> {};

// Compares the capture's positions with the film's geometry first, then judges the picture's
// pixels by their distance from the nearest true centre.
TEST_P(OverlayOfMovingDisc, ShowsTheDiscAtEveryCapturedPositionAndTheBackgroundEverywhereElse)
{
    const OverlayCase &c = GetParam();
    Film film;
    // Stepper and picture source must share one player, so that the picture read belongs to the
    // frame stepped to.
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    BoxLabels labels;
    OverlayCapture capture(stepper, pictures, labels.drawing());
    const CaptureScene scene = captureScene(c.sceneStart, c.sceneEnd, film.lengthFrames);

    const std::optional<StripImage> image = capture.run(overlaySettings(c.timeLapse, false), scene);

    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(QSize(image->width(), image->height()), QSize(Scene.right - Scene.left, Scene.bottom - Scene.top));
    std::vector<int> expectedFrames;
    // A scene from frame 5 with a time lapse of 3 gives 5, 8, 11 and so on, up to the scene's last
    // frame at most.
    for (int f = scene.first; f <= scene.last; f += c.timeLapse)
        expectedFrames.push_back(f);
    ASSERT_EQ(capture.positions().size(), expectedFrames.size());
    const std::vector<QPointF> centres = capturedCentres(capture);
    for (std::size_t i = 0; i < expectedFrames.size(); ++i) {
        const OverlayPosition &p = capture.positions()[i];
        EXPECT_EQ(p.frame, expectedFrames[i]);
        // Seconds count from the scene's first frame, not the film's: in a scene from frame 5 with
        // a time lapse of 3, frame 8 has i = 1 and 0.12 s.
        EXPECT_NEAR(p.seconds, i * 0.04 * c.timeLapse, 1e-9) << p.frame;
        ASSERT_TRUE(p.found) << p.frame;
        // Pixel x covers x to x + 1; the centre found is the nearest pixel's.
        EXPECT_LE(std::abs(p.centre.x + 0.5 - centres[i].x()), 1.0) << p.frame;
        EXPECT_LE(std::abs(p.centre.y + 0.5 - centres[i].y()), 1.0) << p.frame;
    }

    // The background is painted afresh, without disc or compression, then cut to the excerpt so
    // that x and y mean the same in both pictures.
    QImage background(MovingDisc::Width, MovingDisc::Height, QImage::Format_RGB32);
    MovingDisc::paintBackground(background);
    const QImage truth = background.copy(toQRect(Scene));
    std::int64_t backgroundPixels = 0, backgroundDifference = 0, strayPixels = 0;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            // Measured from the pixel's middle, as the centres are in continuous coordinates.
            const double away = distanceToNearest(centres, QPointF(x + 0.5, y + 0.5));
            const QRgb shown = image->pixel(x, y);
            // Pixels from 1.5 inside the rim to 2 outside it are left unchecked, as disc and
            // background blend there. The nearest of the captured centres decides, so overlapping
            // discs need no special care.
            if (away <= MovingDisc::Radius - 1.5) {
                // The codec's block edges darken the disc by up to about 130;
                // the background lies at least 235 from its colour.
                EXPECT_LT(colourDistance(shown, MovingDisc::Colour), 150) << x << "," << y;
            } else if (away >= MovingDisc::Radius + 2) {
                const int d = colourDistance(shown, truth.pixel(x, y));
                ++backgroundPixels;
                backgroundDifference += d;
                // The comparison adds 1 for a pixel far from the background's colour. Single ones
                // are tolerated, so they are counted here and judged as a share afterwards.
                strayPixels += d > 90;
            }
        }
    }
    // Compression and the noise's median leave a few levels a channel.
    EXPECT_LT(double(backgroundDifference) / backgroundPixels, 3 * 4.0);
    // Fewer than one pixel in 2000: of 80000 background pixels, at most 39 may stray.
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
    // The boxes checked below must come from the second run alone, so the first may have painted
    // none.
    ASSERT_TRUE(labels.boxes.empty());
    const std::optional<StripImage> marked = capture.run(overlaySettings(4, true), scene);
    ASSERT_TRUE(plain && marked);

    const std::vector<QPointF> centres = capturedCentres(capture);
    ASSERT_EQ(labels.boxes.size(), centres.size());
    for (std::size_t i = 0; i < labels.boxes.size(); ++i) {
        const IntRect &box = labels.boxes[i];
        const QPointF boxCentre((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
        // Box i is paired with centre i, so the marks must be painted in the order of the
        // positions.
        EXPECT_LT(std::hypot(boxCentre.x() - centres[i].x(), boxCentre.y() - centres[i].y()), 50) << i;
        // The box must keep clear of its neighbours' discs as well as its own.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                ASSERT_GT(distanceToNearest(centres, QPointF(x + 0.5, y + 0.5)), MovingDisc::Radius) << i;
    }
    // Right and bottom are exclusive, as the boxes were recorded: a box at x = 100 paints columns
    // 100 to 129, and its right is 130.
    const auto inABox = [&](int x, int y) {
        return std::any_of(labels.boxes.begin(), labels.boxes.end(), [&](const IntRect &b) {
            return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
        });
    };
    // No tolerance here: outside the boxes the marks must leave the pixels exactly as they were.
    for (int y = 0; y < plain->height(); ++y)
        for (int x = 0; x < plain->width(); ++x)
            ASSERT_EQ(marked->pixel(x, y), inABox(x, y) ? qRgb(255, 255, 0) : plain->pixel(x, y)) << x << "," << y;
}

// The memory budget and the cores a run may use never change a pixel, an
// object or the threshold, whether the frames are held whole for the
// crosses or only found and placed band by band. With no room in memory
// every frame waits in the file, and the background and the noise are
// worked out a band of rows at a time.
TEST(OverlayCapture, TheSamePictureByteForByteWhateverTheMemoryBudgetAndTheCores)
{
    Film film;
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    BoxLabels labels;
    OverlayCapture capture(stepper, pictures, labels.drawing());
    // More frames than the background sample holds.
    const CaptureScene scene = captureScene(3, 46, film.lengthFrames);
    for (const bool crosses : {true, false}) {
        OverlaySettings settings = overlaySettings(1, true);
        settings.pixelFormat = 0;
        settings.positionCrosses = crosses;

        struct Run {
            QByteArray picture;
            std::vector<OverlayPosition> positions;
            int threshold = 0, framesInFile = 0;
        };
        const auto run = [&](std::int64_t budget, int cores) {
            const CoreLimit limit(cores);
            capture.setFrameBudget(budget);
            const std::optional<StripImage> image = capture.run(settings, scene);
            return Run{image ? encodeBmp(*image) : QByteArray(), capture.positions(), capture.threshold(),
                       capture.framesInFile()};
        };
        const Run first = run(OverlayCapture::DefaultFrameBudgetBytes, 1);
        ASSERT_FALSE(first.picture.isEmpty());
        ASSERT_EQ(first.framesInFile, 0);
        ASSERT_EQ(first.positions.size(), 44u);
        EXPECT_TRUE(std::all_of(first.positions.begin(), first.positions.end(),
                                [](const OverlayPosition &p) { return p.found; }));
        struct Case {
            std::int64_t budget;
            int cores;
        };
        for (const Case c : {Case{1, 1}, Case{1, 2}, Case{OverlayCapture::DefaultFrameBudgetBytes, 2},
                             Case{OverlayCapture::DefaultFrameBudgetBytes, 3}, Case{1, 5},
                             Case{OverlayCapture::DefaultFrameBudgetBytes, CoreLimit::available()}}) {
            const std::string name = "budget " + std::to_string(c.budget) + ", " + std::to_string(c.cores)
                + " cores, crosses " + (crosses ? "on" : "off");
            const Run other = run(c.budget, c.cores);
            EXPECT_EQ(other.framesInFile, c.budget == 1 ? int(first.positions.size()) : 0) << name;
            EXPECT_EQ(other.threshold, first.threshold) << name;
            EXPECT_EQ(other.picture, first.picture) << name;
            ASSERT_EQ(other.positions.size(), first.positions.size()) << name;
            for (std::size_t i = 0; i < first.positions.size(); ++i) {
                EXPECT_EQ(other.positions[i].found, first.positions[i].found) << name << ", frame " << i;
                EXPECT_EQ(other.positions[i].centre, first.positions[i].centre) << name << ", frame " << i;
            }
        }
    }
}

// The player's pictures without a keeper: a run holds RGB excerpts.
class RgbExcerptsOnly : public PictureSource {
public:
    // Borrows the source, which must outlive this object. pictureKeeper is not forwarded, so the
    // source's own keeper stays hidden from the capture.
    explicit RgbExcerptsOnly(PictureSource &pictures) : pictures_(pictures) {}
    ShownRegion shownRegion(const IntRect &region) override { return pictures_.shownRegion(region); }

private:
    PictureSource &pictures_;
};

// The player's pictures, whose keepers stop keeping after so many pictures
// between them, as for a film whose pictures change their size midway.
class KeepingStops : public PictureSource {
public:
    KeepingStops(PictureSource &pictures, int keptPictures) : pictures_(pictures), left_(keptPictures) {}
    ShownRegion shownRegion(const IntRect &region) override { return pictures_.shownRegion(region); }
    // Wraps the source's keeper and hands on a null one as null. The wrappers count down the same
    // left_, so a second keeper goes on where the first stopped and does not start afresh.
    std::unique_ptr<PictureKeeper> pictureKeeper(const IntRect &region) override
    {
        std::unique_ptr<PictureKeeper> keeper = pictures_.pictureKeeper(region);
        if (!keeper)
            return nullptr;
        return std::make_unique<Keeper>(std::move(keeper), left_);
    }

private:
    struct Keeper : PictureKeeper {
        Keeper(std::unique_ptr<PictureKeeper> keeper, int &left) : keeper(std::move(keeper)), left(left) {}
        std::int64_t bytes() const override { return keeper->bytes(); }
        bool keep(uchar *into) override { return left-- > 0 && keeper->keep(into); }
        std::vector<ByteSpan> spansFor(int top, int bottom) const override { return keeper->spansFor(top, bottom); }
        std::int64_t showingBytes(int top, int bottom) const override { return keeper->showingBytes(top, bottom); }
        QImage show(const uchar *const spans[], int top, int bottom, QPoint &origin) override
        {
            return keeper->show(spans, top, bottom, origin);
        }
        std::unique_ptr<PictureKeeper> keeper;
        int &left;
    };
    PictureSource &pictures_;
    int left_;
};

struct KeptCase {
    const char *name;
    const char *film;
    IntRect excerpt;  // corners as given: reversed ones mirror
    std::int64_t budget;
};

void PrintTo(const KeptCase &c, std::ostream *out)
{
    *out << c.name;
}

class PicturesKeptAsDecoded : public ::testing::TestWithParam<KeptCase> {};

// Frames held as the film stores them give the picture and the objects
// that frames held as RGB excerpts give, in memory and in the file; a film
// whose pictures stop being keepable midway is captured again as RGB.
TEST_P(PicturesKeptAsDecoded, GiveThePictureOfRgbExcerptsByteForByte)
{
    const KeptCase &c = GetParam();
    MediaPlayer player;
    const int length = player.open(fixturePath(c.film)).frames;
    PlayerStepper stepper(player);
    CurrentFramePicture pictures(player);
    RgbExcerptsOnly rgbOnly(pictures);
    // Five pictures are kept and the sixth is refused. From moving_disc.avi the capture takes
    // about 20 frames, so the refusal comes while it is under way.
    KeepingStops stopping(pictures, 5);
    BoxLabels labels;
    OverlaySettings settings = overlaySettings(2, true);
    settings.sourceRect = c.excerpt;
    settings.positionCrosses = true;
    const CaptureScene scene = captureScene(1, std::min(length, 40), length);

    // Each source gets a fresh capture with the same budget, on the shared player. A run that
    // gives no picture returns an empty array.
    const auto picture = [&](PictureSource &source, std::vector<OverlayPosition> &positions, int &inFile) {
        OverlayCapture capture(stepper, source, labels.drawing());
        capture.setFrameBudget(c.budget);
        const std::optional<StripImage> image = capture.run(settings, scene);
        positions = capture.positions();
        inFile = capture.framesInFile();
        return image ? encodeBmp(*image) : QByteArray();
    };
    std::vector<OverlayPosition> rgbPositions, keptPositions, stoppedPositions;
    int rgbInFile = 0, keptInFile = 0, stoppedInFile = 0;
    const QByteArray rgb = picture(rgbOnly, rgbPositions, rgbInFile);
    const QByteArray kept = picture(pictures, keptPositions, keptInFile);
    const QByteArray stopped = picture(stopping, stoppedPositions, stoppedInFile);

    // Three runs without a picture would also be equal, so the reference must exist first.
    ASSERT_FALSE(rgb.isEmpty());
    EXPECT_EQ(kept, rgb);
    EXPECT_EQ(stopped, rgb);
    ASSERT_EQ(keptPositions.size(), rgbPositions.size());
    ASSERT_EQ(stoppedPositions.size(), rgbPositions.size());
    for (std::size_t i = 0; i < rgbPositions.size(); ++i) {
        EXPECT_EQ(keptPositions[i].centre, rgbPositions[i].centre) << i;
        EXPECT_EQ(keptPositions[i].found, rgbPositions[i].found) << i;
        EXPECT_EQ(stoppedPositions[i].frame, rgbPositions[i].frame) << i;
    }
    // Kept 4:2:0 pictures take half the bytes: more of them fit the budget.
    if (c.budget > 1) {
        // With a budget of 1 both runs put the whole scene in the file and the counts could not
        // differ. With more room they must: 1267200 bytes hold four frames of 320 x 330 pixels at
        // 3 bytes each, or eight at 1.5 bytes, which leaves four fewer for the file.
        EXPECT_LT(keptInFile, rgbInFile);
    }
    // The run that began with kept pictures ends with the count of an RGB run, as it must when the
    // scene is captured again.
    EXPECT_EQ(stoppedInFile, rgbInFile);
}

// Budgets: every frame in the file, or room for a few RGB excerpts.
INSTANTIATE_TEST_SUITE_P(
    FilmsAndExcerpts, PicturesKeptAsDecoded,
    ::testing::Values(KeptCase{"discWholeInTheFile", "moving_disc.avi", Scene, 1},
                      KeptCase{"discWholeInMemory", "moving_disc.avi", Scene, 4 * 320 * 330 * 3},
                      KeptCase{"discMirroredOddCorners", "moving_disc.avi", IntRect{301, 347, 17, 33}, 1},
                      KeptCase{"discMirroredReachingOut", "moving_disc.avi", IntRect{-7, 371, 250, 101}, 300000},
                      KeptCase{"h264QuarterTurned", "h264_rotated.mp4", IntRect{13, 9, 301, 227}, 1},
                      KeptCase{"mjpegFullRange", "mjpeg.avi", IntRect{5, 200, 315, 41}, 200000},
                      KeptCase{"vp9", "vfr_dropped_vp9.mkv", IntRect{0, 0, 320, 240}, 1}),
    [](const ::testing::TestParamInfo<KeptCase> &info) { return info.param.name; });

TEST(OverlayCapture, NoRoomForTheFramesSaysHowMuchWasNeeded)
{
    Film film;
    PlayerStepper stepper(film.player);
    CurrentFramePicture player(film.player);
    // RGB excerpts, whose size the test knows.
    RgbExcerptsOnly pictures(player);
    BoxLabels labels;
    OverlayCapture capture(stepper, pictures, labels.drawing());
    const CaptureScene scene = captureScene(3, 46, film.lengthFrames);
    const OverlaySettings settings = overlaySettings(1, true);
    // Memory for two frames; the file may not grow past one more.
    const QRect excerpt = toQRect(settings.sourceRect).normalized();
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3) / 4
    // * 4 = 16.
    const std::int64_t frameBytes = std::int64_t((3 * excerpt.width() + 3) / 4 * 4) * excerpt.height();
    capture.setFrameBudget(2 * frameBytes);
    // The file has room for one frame and a byte, so the second frame sent there cannot be written
    // whole.
    const strobilo::testing::FileSizeLimit limit(frameBytes + 1);
    try {
        capture.run(settings, scene);
        FAIL() << "the run went through without room for its frames";
    } catch (const WorkingSpaceShort &error) {
        EXPECT_EQ(error.place(), WorkingSpaceShort::Place::TemporaryFile);
        // The need told is that of the whole scene, not of the frame that failed: of 44 frames,
        // two stay in memory and 42 count for the file.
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
    // Steps of exactly one: no report is skipped or repeated.
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].first, reports[i - 1].first + 1);
    // Every fourth of 48 frames makes 12, and the total is twice that.
    EXPECT_EQ(reports.back(), std::make_pair(24, 24));

    // 3 stops the run early, 18 after more questions than there are captured frames.
    for (const int stopAt : {3, 18}) {
        int asked = 0;
        // Answers yes once, at question stopAt. If the run asked again after that, the count would
        // exceed stopAt and the last check fail.
        const OverlayProgress stopping{{}, [&] { return ++asked == stopAt; }};
        EXPECT_FALSE(capture.run(overlaySettings(4, true), scene, stopping)) << stopAt;
        EXPECT_EQ(asked, stopAt);
    }
}

}  // namespace
