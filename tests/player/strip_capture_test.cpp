// The strip capture and the image series export over real films: which
// frames land in which slot or file (read back from the frame codes), the
// labels' times, exact pixels, and where the runs stop.

#include "FilmFixtures.h"

#include "core/image/BmpFile.h"
#include "core/strip/SeriesExport.h"
#include "core/strip/StripCapture.h"
#include "fixtures/FilmWriter.h"
#include "fixtures/FrameCode.h"
#include "core/strip/PlayerCapture.h"
#include "player/MediaPlayer.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

// The arguments of one call to the label drawing callback. Its angle is in degrees, so the tests
// expect 90 for labels on strips laid side by side.
struct DrawnLabel {
    IntPoint at;
    int angle = 0;
    QString text;
};

// Labels as plain text records; the label font itself is the windows' business.
class LabelRecorder {
public:
    LabelDrawing drawing()
    {
        // Times go through the real formatStampTime with a fixed decimal point, so the expected
        // texts can be built with the same function. The second callback keeps a pointer to this
        // recorder, which therefore has to outlive the capture that uses it. No label extent is
        // given.
        return LabelDrawing{[](double seconds, int decimals) {
                                return QString::fromStdString(formatStampTime(seconds, '.', decimals));
                            },
                            [this](QPainter &, int x, int y, int angle, const QString &text) {
                                labels.push_back({{x, y}, angle, text});
                            }};
    }
    std::vector<DrawnLabel> labels;
};

// Every position the player is sent to or reaches, in order.
class RecordingStepper : public FrameStepper {
public:
    // Only refers to the player, which must outlive the stepper. The moves themselves are left to
    // a real PlayerStepper.
    explicit RecordingStepper(MediaPlayer &player) : inner_(player) {}
    void seekTo(int frame) override
    {
        inner_.seekTo(frame);
        // The position is read back from the player after the move instead of noting the frame
        // asked for, so a clamped target or a jump back to the start would show in the list.
        visited.push_back(inner_.position());
    }
    void stepBy(int frames) override
    {
        inner_.stepBy(frames);
        visited.push_back(inner_.position());
    }
    int position() const override { return inner_.position(); }
    std::vector<int> visited;

private:
    PlayerStepper inner_;
};

// A player stuck on one frame: every step leaves it where it is.
class StuckStepper : public FrameStepper {
public:
    // Seeking does work, so a run can reach its first frame; only the steps after it have no
    // effect.
    void seekTo(int frame) override { frame_ = frame; }
    void stepBy(int) override { ++steps; }
    int position() const override { return frame_; }
    int steps = 0;

private:
    int frame_ = 0;
};

// Hands out the same dark green picture whatever region is asked for, so a run needs no film, and
// a filled slot can be told from the white canvas.
class PlainPicture : public PictureSource {
public:
    ShownRegion shownRegion(const IntRect &) override
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        return {picture, {}};
    }
};

// Defaults with the values a test varies. The label size is fixed at 40 x 17 instead of measured,
// so plans don't depend on the fonts of the machine.
LayoutSettings settingsWith(int orientation, int sequence, int timeLapse, int pixelFormat)
{
    LayoutSettings s = defaultLayoutSettings();
    s.orientation = orientation;
    s.sequence = sequence;
    s.timeLapse = timeLapse;
    s.pixelFormat = pixelFormat;
    s.labelWidth = 40;
    s.labelHeight = 17;
    return s;
}

// A fixture's recorded facts and a player with the same film open, so that what the player shows
// can be held against what the film is known to contain. The length is a count: the last frame is
// lengthFrames - 1.
struct Film {
    explicit Film(const QString &name) : fixture(filmFixture(name))
    {
        const FilmFacts facts = player.open(fixturePath(name));
        lengthMs = facts.lengthMs;
        lengthFrames = facts.frames;
        picture = QRect(QPoint(0, 0), facts.size());
    }
    FilmFixture fixture;
    MediaPlayer player;
    int lengthMs = 0;
    int lengthFrames = 0;
    QRect picture;
};

// The scene bounds are those handed to captureScene, before it limits them, so sceneEnd may equal
// the film's length. The frames list what must come out after that.
struct CaptureCase {
    const char *name;
    int sceneStart, sceneEnd, timeLapse, orientation, sequence, pixelFormat;
    std::vector<int> frames;  // in capture order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CaptureCase; failures then show the case's name instead of its raw bytes.
void PrintTo(const CaptureCase &c, std::ostream *out)
{
    *out << c.name;
}

class StripCaptureFrames : public ::testing::TestWithParam<CaptureCase> {};

// raw.avi: 20 frames of 160 x 120, frame n showing code n.
TEST_P(StripCaptureFrames, EverySlotHoldsItsFrameAndLabelUpToTheLastFrameOfTheScene)
{
    const CaptureCase &c = GetParam();
    Film film("raw.avi");
    const LayoutSettings settings = settingsWith(c.orientation, c.sequence, c.timeLapse, c.pixelFormat);
    // The scene is limited to real frames before the plan is made from it, so plan and run agree
    // on the number of strips: 11 to 20 by 4 becomes 11 to 19, giving three slots for frames 11,
    // 15 and 19.
    const CaptureScene scene = captureScene(c.sceneStart, c.sceneEnd, film.lengthFrames);
    // The selection is the whole 160 x 120 picture, so every slot carries a complete frame code to
    // read back.
    const StripPlan plan = computeStripPlan({settings, scene.first, scene.last, IntRect{0, 0, 160, 120},
                                              IntPoint{}, film.lengthMs, film.lengthFrames});
    // Stepper and picture source share one player: the run moves it through the first and takes
    // what it then shows through the second.
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    LabelRecorder recorder;
    StripCapture capture(stepper, pictures, recorder.drawing());

    const std::optional<StripImage> image = capture.run(plan, settings, scene);

    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->bitsPerPixel(), c.pixelFormat == 0 ? 8 : 24);
    EXPECT_EQ(QSize(image->width(), image->height()), QSize(plan.canvasWidth, plan.canvasHeight));
    // These size checks are assertions because the loop below indexes both the expected frames and
    // the recorded labels by slot.
    ASSERT_EQ(plan.slotCount(), int(c.frames.size()));
    EXPECT_EQ(capture.stripsCaptured(), plan.slotCount());
    ASSERT_EQ(recorder.labels.size(), c.frames.size());
    // Slot k is the k-th strip in capture order, wherever the orientation and sequence put it on
    // the canvas. In TimeLapseThree, slot 2 holds frame 6 and is labelled as 0.6 s after the
    // scene's start.
    for (int k = 0; k < plan.slotCount(); ++k) {
        const IntRect r = plan.excerptRect(k);
        const QImage slot = image->pixels().copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
        EXPECT_EQ(fixtures::readFrameCode(slot), c.frames[k]) << "slot " << k;
        EXPECT_EQ(recorder.labels[k].at, plan.labelPoint(k));
        EXPECT_EQ(recorder.labels[k].angle, c.orientation * 90);
        // 10 frames a second: a label time of TimeLapse / 10 seconds a strip.
        EXPECT_EQ(recorder.labels[k].text.toStdString(), formatStampTime(k * c.timeLapse / 10.0, '.'));
    }
}

// Both ends of a scene count, so 0 to 10 gives eleven strips, while a time lapse of 3 stops at 9
// because 12 lies past the end. With 20 frames, position 20 is one past the last frame: as an end
// it becomes 19, and a start there comes down to 19 too.
INSTANTIATE_TEST_SUITE_P(
    Scenes, StripCaptureFrames,
    ::testing::Values(CaptureCase{"OneFrame", 5, 5, 1, 0, 0, 1, {5}},
                      CaptureCase{"TenFramesElevenStrips", 0, 10, 1, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      CaptureCase{"TimeLapseThree", 0, 10, 3, 0, 1, 1, {0, 3, 6, 9}},
                      CaptureCase{"VerticalRightToLeft", 2, 8, 2, 1, 1, 0, {2, 4, 6, 8}},
                      CaptureCase{"EndingAtTheEndPosition", 15, 20, 1, 1, 0, 1, {15, 16, 17, 18, 19}},
                      CaptureCase{"EndingAtTheEndPositionWithTimeLapse", 11, 20, 4, 0, 0, 0, {11, 15, 19}},
                      CaptureCase{"StartingAtTheEndPosition", 20, 20, 1, 0, 0, 1, {19}}),
    [](const auto &info) { return std::string(info.param.name); });

// A phone's film with varying intervals and two pictures lost: every
// picture of the scene fills one slot, labelled with its own time from the
// first one's, also across the gap; at a slow-motion recording rate the
// times are the recorded ones.
TEST(StripCapture, LabelsOfAVariableFilmAreThePicturesOwnTimes)
{
    Film film("vfr_dropped.mp4");
    const FilmFacts facts = film.player.facts();
    // At a constant rate evenly spaced labels would be right as well, and the test would tell
    // nothing.
    ASSERT_TRUE(facts.variableRate);
    // 0 stands for no recording rate, which leaves the film's own times; the second value claims a
    // recording five times as fast as playback.
    for (const double recordingRate : {0.0, 5 * facts.framesPerSecond}) {
        SCOPED_TRACE(recordingRate);
        const LayoutSettings settings = settingsWith(0, 0, 1, 1);
        const CaptureScene scene{8, 16};
        StripPlanInput input{settings, scene.first, scene.last, IntRect{0, 0, 320, 240}, IntPoint{},
                             film.lengthMs, film.lengthFrames};
        // The recording rate goes into the plan here and into the frame times below; both have to
        // use the same one.
        input.captureFps = recordingRate;
        const StripPlan plan = computeStripPlan(input);
        PlayerStepper stepper(film.player);
        CurrentFramePicture pictures(film.player);
        LabelRecorder recorder;
        StripCapture capture(stepper, pictures, recorder.drawing());
        // Set before the run, since the labels drawn during it take their times from here instead
        // of from an even frame interval.
        capture.setFrameTimes(recordedFrameTimes(film.player, facts, recordingRate));

        const std::optional<StripImage> image = capture.run(plan, settings, scene);

        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(recorder.labels.size(), 9u);
        // Five times the rate means a fifth of the time: the 100 ms between pictures 12 and 13
        // become 20 ms.
        const double scale = recordingRate > 0 ? 0.2 : 1.0;
        for (int k = 0; k < 9; ++k) {
            const int frame = scene.first + k;
            const IntRect r = plan.excerptRect(k);
            EXPECT_EQ(fixtures::readFrameCode(image->pixels().copy(r.left, r.top, r.right - r.left, r.bottom - r.top)),
                      frame);
            // The fixture's times count from the film, the labels from the scene, so the time of
            // frame 8 is taken off each.
            const double seconds = (film.fixture.frameTimes[frame] - film.fixture.frameTimes[scene.first]) * scale;
            // Recorded five times as fast, neighbouring pictures lie under 0.01 s apart.
            EXPECT_EQ(recorder.labels[k].text.toStdString(), formatStampTime(seconds, '.', recordingRate > 0 ? 3 : 2))
                << "frame " << frame;
        }
        // Pictures 12 and 13 lie 100 ms apart, two lost between them.
        EXPECT_NEAR(film.fixture.frameTimes[13] - film.fixture.frameTimes[12], 0.1, 1e-6);
    }
}

// The third argument is the film's length in frames. A scene inside the film stays as it is; with
// a single frame, 5 to 5 shrinks to 0 to 0.
TEST(CaptureScene, EndsOnTheLastFrameAndBringsTheStartDownToIt)
{
    EXPECT_EQ(captureScene(3, 7, 20), (CaptureScene{3, 7}));
    EXPECT_EQ(captureScene(0, 20, 20), (CaptureScene{0, 19}));
    EXPECT_EQ(captureScene(20, 20, 20), (CaptureScene{19, 19}));
    EXPECT_EQ(captureScene(5, 5, 1), (CaptureScene{0, 0}));
}

TEST(StripCapture, StripPixelsAreTheFramesPixelsAndReversedCornersMirrorThem)
{
    Film film("mpeg4_bframes.avi");
    // A time lapse of 7 over 40 to 60 takes frames 40, 47 and 54; 61 would lie past the end.
    const LayoutSettings settings = settingsWith(0, 0, 7, 1);
    const IntRect forward{30, 40, 130, 90};
    // The same rectangle with both pairs of corners swapped, left greater than right and top
    // greater than bottom, which asks for a flip on both axes.
    const IntRect mirrored{130, 90, 30, 40};
    for (const IntRect &selection : {forward, mirrored}) {
        const CaptureScene scene = captureScene(40, 60, film.lengthFrames);
        const StripPlan plan = computeStripPlan(
            {settings, scene.first, scene.last, selection, IntPoint{}, film.lengthMs, film.lengthFrames});
        PlayerStepper stepper(film.player);
        CurrentFramePicture pictures(film.player);
        LabelRecorder recorder;
        const StripImage image = *StripCapture(stepper, pictures, recorder.drawing()).run(plan, settings, scene);

        for (int k = 0; k < plan.slotCount(); ++k) {
            // The expected picture is reached by a direct seek, while the run stepped to it, so
            // the two ways must agree on the exact frame. Moving the player here doesn't disturb
            // the image, which is already finished.
            film.player.seek(40 + 7 * k);
            // QImage's comparison also looks at the format, so the frame is brought to the strip's
            // 24 bits first.
            QImage expected = film.player.currentFrame().copy(30, 40, 100, 50).convertToFormat(QImage::Format_RGB888);
            if (selection == mirrored)
                expected = expected.mirrored(true, true);
            const IntRect r = plan.excerptRect(k);
            EXPECT_EQ(image.pixels().copy(r.left, r.top, 100, 50), expected) << "slot " << k;
        }
    }
}

TEST(StripCapture, NeverStepsPastTheEndAndSoNeverBackToTheStart)
{
    Film film("raw.avi");
    const LayoutSettings settings = settingsWith(0, 0, 3, 1);
    // The end is given as the film's length, 20, and limited to 19.
    const CaptureScene scene = captureScene(10, film.lengthFrames, film.lengthFrames);
    const StripPlan plan = computeStripPlan(
        {settings, scene.first, scene.last, IntRect{0, 50, 160, 74}, IntPoint{}, film.lengthMs, film.lengthFrames});
    RecordingStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    LabelRecorder recorder;
    StripCapture(stepper, pictures, recorder.drawing()).run(plan, settings, scene);

    // After 19 the next step would go to 22. The list ends without it, so the run stops by working
    // out the next frame, not by trying to move there.
    EXPECT_EQ(stepper.visited, (std::vector<int>{10, 13, 16, 19}));
    EXPECT_EQ(film.player.position(), 19);
}

TEST(StripCapture, APlayerThatDoesNotAdvanceEndsTheRunWithTheSlotsLeftEmpty)
{
    StuckStepper stepper;
    PlainPicture pictures;
    LabelRecorder recorder;
    LayoutSettings settings = settingsWith(0, 0, 1, 1);
    // Ten slots are planned for frames 0 to 9, of which only the first can be filled.
    const StripPlan plan =
        computeStripPlan({settings, 0, 9, IntRect{0, 0, 40, 30}, IntPoint{}, 1000, 10});
    StripCapture capture(stepper, pictures, recorder.drawing());
    const std::optional<StripImage> image = capture.run(plan, settings, CaptureScene{0, 9});

    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(capture.stripsCaptured(), 1);
    // One step without progress is enough to end the run; trying again would never finish with
    // this stepper.
    EXPECT_EQ(stepper.steps, 1);
    const IntRect second = plan.excerptRect(1);
    // White is the empty canvas; a copied picture would have left dark green here.
    EXPECT_EQ(image->pixel(second.left + 5, second.top + 5), qRgb(255, 255, 255));
}

TEST(StripCapture, AfterStripRunsOncePerStripAndCanAbandonTheRun)
{
    Film film("raw.avi");
    const LayoutSettings settings = settingsWith(0, 0, 1, 0);
    const StripPlan plan =
        computeStripPlan({settings, 0, 5, IntRect{0, 0, 20, 20}, IntPoint{}, film.lengthMs, film.lengthFrames});
    PlayerStepper stepper(film.player);
    CurrentFramePicture pictures(film.player);
    LabelRecorder recorder;
    StripCapture capture(stepper, pictures, recorder.drawing());

    int calls = 0;
    // Returning true lets the run go on. Scene 0 to 5 has six strips, and the callback also comes
    // after the last one.
    EXPECT_TRUE(capture.run(plan, settings, {0, 5}, [&] { return ++calls > 0; }).has_value());
    EXPECT_EQ(calls, 6);

    calls = 0;
    // The third call returns false, so no image is handed back. That strip had already been
    // captured and counts, and the number starts afresh with each run: 3, not 9.
    EXPECT_FALSE(capture.run(plan, settings, {0, 5}, [&] { return ++calls < 3; }).has_value());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(capture.stripsCaptured(), 3);
}

TEST(StripCapture, ImagesTooLargeAreRefusedBeforeThePlanOverflows)
{
    LayoutSettings settings = settingsWith(0, 0, 1, 1);
    // The pictures alone would need 2,000,001 x 480 = 960,000,480 rows of 640 pixels, about 1.8 TB
    // at 24 bits, and their pixel count is far beyond a 32-bit int.
    StripPlanInput input{settings, 0, 2'000'000, IntRect{0, 0, 640, 480}, IntPoint{}, 80'000'000, 2'000'001};
    EXPECT_THROW(ensureStripCanBeCreated(input), ImageTooLarge);
    // Now 101 strips, 48,480 rows of pictures or about 93 MB, which must still be allowed.
    input.sceneEnd = 100;
    EXPECT_NO_THROW(ensureStripCanBeCreated(input));
}

// A film long enough for the series examples: "sprung.avi", 120 frames of
// 160 x 120 at 25 frames a second, frame n showing code n.
class SeriesExportTest : public ::testing::Test {
protected:
    // Encoded once and shared, as the tests only read the film; the player and the output folder
    // are new for each test.
    static void SetUpTestSuite()
    {
        filmFolder = new QTemporaryDir;
        fixtures::VideoSettings video{"avi", "mjpeg", QSize(160, 120)};
        video.quantizer = 5;
        fixtures::FilmWriter writer(filmFolder->filePath("sprung.avi"), video);
        QImage picture(160, 120, QImage::Format_RGB32);
        for (int n = 0; n < 120; ++n) {
            fixtures::drawFrameCode(picture, n);
            writer.writePicture(picture, n);
        }
        // The file has to be completed before any player opens it.
        writer.finish();
    }
    static void TearDownTestSuite() { delete filmFolder; }

    void SetUp() override
    {
        player.open(filmFolder->filePath("sprung.avi"));
        ASSERT_EQ(player.facts().frames, 120);
    }

    // Limits the scene as the strip tests do, so a last frame of 120 means 119. Files go to the
    // test's own folder unless the caller changes it; pixel format 1 is the default.
    SeriesRequest request(int first, int last, int timeLapse, int pixelFormat = 1)
    {
        SeriesRequest r;
        r.scene = captureScene(first, last, player.facts().frames);
        r.timeLapse = timeLapse;
        r.pixelFormat = pixelFormat;
        r.pictureRect = IntRect{0, 0, 160, 120};
        r.base = QStringLiteral("sprung");
        r.folder = out.path();
        return r;
    }

    // The codes of the files written, by number.
    std::vector<int> writtenCodes() const
    {
        std::vector<int> codes;
        // Sorting by name gives the order of the numbers because they are padded to three digits.
        const QStringList names = QDir(out.path()).entryList({"*.bmp"}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            const StripImage file = loadBmpFile(out.filePath(name));
            EXPECT_EQ(QSize(file.width(), file.height()), QSize(160, 120)) << name.toStdString();
            codes.push_back(fixtures::readFrameCode(file.pixels()));
        }
        return codes;
    }

    // Returns the number of files the export reports as written. An exception from a failed write
    // passes through to the test.
    int run(const SeriesRequest &r)
    {
        PlayerStepper stepper(player);
        CurrentFramePicture pictures(player);
        return SeriesExport(stepper, pictures).run(r);
    }

    static QTemporaryDir *filmFolder;
    MediaPlayer player;
    QTemporaryDir out;
};

QTemporaryDir *SeriesExportTest::filmFolder = nullptr;

TEST_F(SeriesExportTest, WritesEveryTimeLapseFrameUpToAndIncludingTheSceneEnd)
{
    struct Case {
        int first, last, timeLapse;
        std::vector<int> codes;
    };
    // The end is included only if the time lapse lands on it: 100 to 110 by 5 reaches 110, by 4 it
    // stops at 108. An end of 120 is first brought down to 119, which 117 by 2 still reaches.
    const std::vector<Case> cases = {
        {100, 110, 5, {100, 105, 110}},
        {100, 110, 4, {100, 104, 108}},
        {7, 7, 3, {7}},
        {115, 120, 1, {115, 116, 117, 118, 119}},
        {117, 120, 2, {117, 119}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << ".." << c.last << " / " << c.timeLapse);
        // A folder for each case, as files left by a longer one would otherwise turn up in the
        // listing of the next.
        QTemporaryDir folder;
        // Odd time lapses are written in pixel format 1 and even ones in format 0, so the cases
        // cover both.
        SeriesRequest r = request(c.first, c.last, c.timeLapse, c.timeLapse % 2);
        r.folder = folder.path();
        EXPECT_EQ(run(r), int(c.codes.size()));
        QStringList expectedNames;
        for (int n = 1; n <= int(c.codes.size()); ++n)
            expectedNames << QString::asprintf("sprung-%03d.bmp", n);
        // The listing has no name filter, so a stray file of any kind fails the test too.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), expectedNames);
        std::vector<int> codes;
        for (const QString &name : expectedNames)
            codes.push_back(fixtures::readFrameCode(loadBmpFile(folder.filePath(name)).pixels()));
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(SeriesExportTest, ASecondExportReplacesTheFilesOfTheFirst)
{
    run(request(100, 110, 5));
    run(request(20, 30, 10, 0));
    // Numbering starts at 1 again, so frames 20 and 30 replace files 001 and 002. File 003 of the
    // first export, frame 110, stays: an export doesn't clear the folder.
    EXPECT_EQ(writtenCodes(), (std::vector<int>{20, 30, 110}));
}

TEST_F(SeriesExportTest, AWriteErrorNamesTheFileAndKeepsTheFilesWrittenBefore)
{
    // A folder where the third file should go: that file cannot be created.
    ASSERT_TRUE(QDir(out.path()).mkdir("sprung-003.bmp"));
    try {
        // Six files are asked for, frames 0 to 50 by 10, and the obstacle stands in the way of the
        // third.
        run(request(0, 50, 10));
        FAIL() << "the export went on past a file it could not write";
    } catch (const FileWriteError &error) {
        EXPECT_EQ(error.fileName(), QDir(out.path()).filePath("sprung-003.bmp"));
        EXPECT_EQ(error.reason(), FileWriteError::Reason::NotARegularFile);
    }
    EXPECT_EQ(fixtures::readFrameCode(loadBmpFile(out.filePath("sprung-001.bmp")).pixels()), 0);
    EXPECT_EQ(fixtures::readFrameCode(loadBmpFile(out.filePath("sprung-002.bmp")).pixels()), 10);
    // The export ends at the failed file instead of skipping it and going on with the fourth.
    EXPECT_FALSE(QFile::exists(out.filePath("sprung-004.bmp")));
}

TEST_F(SeriesExportTest, WithoutAFolderTheFilesGoIntoTheCurrentFolder)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(out.path()));
    SeriesRequest r = request(3, 4, 1);
    r.folder.clear();
    const int written = run(r);
    // The current folder belongs to the whole process, so it is put back before the results are
    // checked; the files are then read through the folder's own path.
    QDir::setCurrent(previous);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(writtenCodes(), (std::vector<int>{3, 4}));
}

}  // namespace
