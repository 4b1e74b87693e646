// strobilo-batch strip, series and overlay as a script sees them: exit statuses
// 0 (done), 2 (bad arguments or film), 1 (a file could not be written), and
// what lands on disk.

#include "BatchRun.h"
#include "FilmFixtures.h"

#include "core/image/BmpFile.h"
#include "core/overlay/OverlayCapture.h"
#include "core/strip/PlayerCapture.h"
#include "fixtures/FrameCode.h"
#include "player/MediaPlayer.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

// One command line and the exit status it must end with. The name becomes part of the gtest test
// name, so it must be unique in the table and made of letters and digits.
struct StatusCase {
    const char *name;
    QStringList arguments;  // "FILM" and "OUT" stand for a film and a place in the test folder
    int status;
};

// gtest finds this by argument-dependent lookup and prints the case's name in a failure instead of
// the struct's raw bytes.
void PrintTo(const StatusCase &c, std::ostream *out)
{
    *out << c.name;
}

class BatchStatus : public ::testing::TestWithParam<StatusCase> {};

// Each case runs in a fresh folder, so no output of one case can be in the way of the next.
TEST_P(BatchStatus, ExitsWithTheAgreedStatusAndSaysWhy)
{
    QTemporaryDir folder;
    // A folder sits where a series of raw.avi would put its second file. A whole-film series fails
    // there even with --overwrite, while scene 0:0 with --overwrite needs just raw-001.bmp and
    // succeeds. Without --overwrite even 0:0 must fail, because a name of the series is taken.
    ASSERT_TRUE(QDir(folder.path()).mkdir("raw-002.bmp"));
    QStringList arguments = GetParam().arguments;
    // The placeholders are replaced inside the arguments too, so "OUT/no/a.bmp" becomes a path
    // below the test folder.
    arguments.replaceInStrings(QStringLiteral("FILM"), fixturePath("raw.avi"));
    arguments.replaceInStrings(QStringLiteral("OUT"), folder.path());
    const BatchRun result = runBatch(arguments);
    // runBatch gives -1 when the tool crashes, which matches no status in the table, so a crash
    // cannot pass for a refusal.
    EXPECT_EQ(result.exitCode, GetParam().status) << result.err.toStdString();
    if (GetParam().status != 0) {
        EXPECT_TRUE(result.err.contains("strobilo-batch")) << result.err.toStdString();
    }
    EXPECT_FALSE(soundsGerman(result.err)) << result.err.toStdString();
}

// Several refused values lie one step past a limit of raw.avi, which has 20 frames of 160 x 120
// pixels: a scene may end at 20 but not at 21, and the excerpts are 161 wide or 121 high. A
// missing folder counts differently by command: for the file named by -o it is a failed write,
// status 1; for the --dir of a series it is a bad argument, status 2.
INSTANTIATE_TEST_SUITE_P(
    Commands, BatchStatus,
    ::testing::Values(
        StatusCase{"StripDone", {"strip", "FILM", "-o", "OUT/a.bmp", "--pattern", "2", "--back-color", "FF0000"}, 0},
        StatusCase{"StripWithoutOutput", {"strip", "FILM"}, 2},
        StatusCase{"StripUnknownOption", {"strip", "FILM", "-o", "OUT/a.bmp", "--colour", "1"}, 2},
        StatusCase{"StripPatternOutOfRange", {"strip", "FILM", "-o", "OUT/a.bmp", "--pattern", "4"}, 2},
        StatusCase{"StripTimeLapseNotANumber", {"strip", "FILM", "-o", "OUT/a.bmp", "--time-lapse", "x"}, 2},
        StatusCase{"StripTimeLapseZero", {"strip", "FILM", "-o", "OUT/a.bmp", "--time-lapse", "0"}, 2},
        StatusCase{"StripTimeLapseBeyondTheWindowsField", {"strip", "FILM", "-o", "OUT/a.bmp", "--time-lapse", "101"}, 0},
        StatusCase{"SeriesTimeLapseOfAnyLength", {"series", "FILM", "--dir", "OUT", "--time-lapse", "2147483647", "--overwrite"}, 0},
        StatusCase{"StripBadColour", {"strip", "FILM", "-o", "OUT/a.bmp", "--back-color", "red"}, 2},
        StatusCase{"StripSceneBackwards", {"strip", "FILM", "-o", "OUT/a.bmp", "--scene", "5:3"}, 2},
        StatusCase{"StripSceneBeyondTheFilm", {"strip", "FILM", "-o", "OUT/a.bmp", "--scene", "0:21"}, 2},
        StatusCase{"StripExcerptOutsideThePicture", {"strip", "FILM", "-o", "OUT/a.bmp", "--excerpt", "0,0,161,20"}, 2},
        StatusCase{"StripFilmMissing", {"strip", "OUT/none.avi", "-o", "OUT/a.bmp"}, 2},
        StatusCase{"StripFolderMissing", {"strip", "FILM", "-o", "OUT/no/a.bmp"}, 1},
        StatusCase{"SeriesDone", {"series", "FILM", "--scene", "0:0", "--dir", "OUT", "--overwrite"}, 0},
        StatusCase{"SeriesNamesTaken", {"series", "FILM", "--scene", "0:0", "--dir", "OUT"}, 1},
        StatusCase{"SeriesFolderMissing", {"series", "FILM", "--dir", "OUT/no"}, 2},
        StatusCase{"SeriesPixelFormatOutOfRange", {"series", "FILM", "--dir", "OUT", "--pixel-format", "2"}, 2},
        StatusCase{"SeriesFileCannotBeWritten", {"series", "FILM", "--dir", "OUT", "--overwrite"}, 1},
        StatusCase{"OverlayDone", {"overlay", "FILM", "-o", "OUT/a.bmp", "--time-lapse", "4", "--capture-fps", "29.97"}, 0},
        StatusCase{"OverlayAsPng", {"overlay", "FILM", "-o", "OUT/a.png", "--scene", "2:9", "--time-marks", "0"}, 0},
        StatusCase{"OverlayWithoutOutput", {"overlay", "FILM", "--threshold", "40"}, 2},
        StatusCase{"OverlayThresholdOutOfRange", {"overlay", "FILM", "-o", "OUT/a.bmp", "--threshold", "766"}, 2},
        StatusCase{"OverlayTimeMarksNotAFlag", {"overlay", "FILM", "-o", "OUT/a.bmp", "--time-marks", "2"}, 2},
        StatusCase{"OverlayCaptureRateZero", {"overlay", "FILM", "-o", "OUT/a.bmp", "--capture-fps", "0"}, 2},
        StatusCase{"OverlayCaptureRateNotANumber", {"overlay", "FILM", "-o", "OUT/a.bmp", "--capture-fps", "fast"}, 2},
        StatusCase{"OverlayExcerptOutsideThePicture", {"overlay", "FILM", "-o", "OUT/a.bmp", "--excerpt", "0,0,10,121"}, 2},
        StatusCase{"OverlayFilmMissing", {"overlay", "OUT/none.avi", "-o", "OUT/a.bmp"}, 2},
        StatusCase{"OverlayFolderMissing", {"overlay", "FILM", "-o", "OUT/no/a.bmp"}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BatchStrip, DefaultsAreTheWholeFilmTheMiddleBandAndTheMeasuredLabelBand)
{
    QTemporaryDir folder;
    const QString out = folder.filePath("strip.bmp");
    const BatchRun result = runBatch({"strip", fixturePath("raw.avi"), "-o", out});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const StripImage image = loadBmpFile(out);
    // 20 frames: 20 strips of the 160 x 24 band with 3-pixel gaps, 8 bits.
    EXPECT_EQ(image.height(), 20 * 24 + 19 * 3);
    // Anything wider than the 160-pixel excerpt is the label band, whose width is measured from
    // the text and so not fixed here.
    EXPECT_GT(image.width(), 160);
    EXPECT_EQ(image.bitsPerPixel(), 8);
}

TEST(BatchStrip, AnExcerptNotSuitingTheOrientationIsMadeWithAWarning)
{
    QTemporaryDir folder;
    const QString out = folder.filePath("strip.bmp");
    const BatchRun result = runBatch({"strip", fixturePath("raw.avi"), "-o", out, "--excerpt", "0,0,160,120",
                                         "--orientation", "1", "--scene", "4:8", "--pixel-format", "1"});
    // The warning must not change the status: a script still gets its strip.
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains("warning")) << result.err.toStdString();
    const StripImage image = loadBmpFile(out);
    // Orientation 1 sets the strips side by side. Scene 4:8 includes both ends, so there are five
    // pictures and four 3-pixel gaps: 812 pixels.
    EXPECT_EQ(image.width(), 5 * 160 + 4 * 3);
    EXPECT_EQ(image.bitsPerPixel(), 24);
    // Picture k starts at k times 163, its width plus one gap: k = 2 starts at 326 and shows frame
    // 6. The pictures fill the bottom 120 rows, hence the offset from the image's height.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(fixtures::readFrameCode(image.pixels().copy(k * 163, image.height() - 120, 160, 120)), 4 + k);
}

// A file that cannot be opened gives empty bytes, and two of those compare equal, so assert that
// the runs succeeded before comparing their files.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The label band: everything left of the excerpt, which spans the film's
// 160 pixels at the right.
QImage labelBand(const QString &path)
{
    // One common format makes the comparison go by colour and not by palette index.
    const QImage image = loadBmpFile(path).pixels().convertToFormat(QImage::Format_RGB32);
    return image.copy(0, 0, image.width() - 160, image.height());
}

TEST(BatchStrip, TheCaptureRateSetsTheLabelsTimeStep)
{
    // raw.avi plays at 10 frames per second. Recorded at 5, every frame is
    // 0.2 s apart: the labels of every second frame at the film's own rate.
    QTemporaryDir folder;
    const QString slow = folder.filePath("slow.bmp"), everySecond = folder.filePath("second.bmp"),
                  filmRate = folder.filePath("film.bmp"), stated = folder.filePath("stated.bmp");
    const QString film = fixturePath("raw.avi");
    // Frames 0 to 4 at 5 per second and frames 0, 2, 4, 6, 8 at 10 per second both give five
    // strips spanning 0.8 s, so the two bands have the same size and the same labels. The third
    // strip also has five labels, but 0.1 s apart, so it differs by its times alone.
    ASSERT_EQ(runBatch({"strip", film, "-o", slow, "--scene", "0:4", "--capture-fps", "5"}).exitCode, 0);
    ASSERT_EQ(runBatch({"strip", film, "-o", everySecond, "--scene", "0:8", "--time-lapse", "2"}).exitCode, 0);
    ASSERT_EQ(runBatch({"strip", film, "-o", filmRate, "--scene", "0:4"}).exitCode, 0);
    ASSERT_EQ(runBatch({"strip", film, "-o", stated, "--scene", "0:4", "--capture-fps", "10.0"}).exitCode, 0);

    EXPECT_EQ(labelBand(slow), labelBand(everySecond));
    EXPECT_NE(labelBand(slow), labelBand(filmRate));
    // Stating the rate the film already has must change nothing, down to the last byte.
    EXPECT_EQ(fileBytes(stated), fileBytes(filmRate));
    for (const QString rate : {"0", "-5", "fast", "1e9"})
        EXPECT_EQ(runBatch({"strip", film, "-o", stated, "--capture-fps", rate}).exitCode, 2) << qPrintable(rate);

    // A series has no labels; its summary tells the recorded time between files.
    const BatchRun series = runBatch({"series", film, "--scene", "0:6", "--time-lapse", "3", "--capture-fps", "5",
                                      "--dir", folder.path()});
    EXPECT_EQ(series.exitCode, 0);
    // Scene 0:6 in steps of 3 takes frames 0, 3 and 6, hence three files, and 3 frames at 5 per
    // second are 0.6 s. The strips written above do not have names of this series, so no
    // --overwrite is needed.
    EXPECT_TRUE(series.out.contains("3 files raw-001.bmp to raw-003.bmp in " + folder.path() + ", 0.6 s apart"))
        << qPrintable(series.out);
}

TEST(BatchSeries, WritesTheSceneIntoTheFolderNamedAfterTheFilmInEitherFormat)
{
    for (const QString format : {"bmp", "png"}) {
        QTemporaryDir folder;
        const BatchRun result = runBatch({"series", fixturePath("raw.avi"), "--scene", "12:20", "--time-lapse", "3",
                                          "--dir", folder.path(), "--format", format});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        // The exact list shows that the series stops at frame 18, since 21 lies past the scene,
        // and that no other visible file is left behind. Replacing the dot turns "raw-001." into
        // "raw-001.bmp" or "raw-001.png".
        ASSERT_EQ(files, QStringList({"raw-001.", "raw-002.", "raw-003."}).replaceInStrings(".", "." + format));
        for (int i = 0; i < 3; ++i) {
            QImageReader reader(folder.filePath(files[i]));
            // The reader checks the content as well as the name, so a BMP merely named .png would
            // fail here.
            EXPECT_EQ(reader.format(), format.toLatin1());
            EXPECT_EQ(fixtures::readFrameCode(reader.read()), 12 + 3 * i);
        }
    }
    EXPECT_EQ(runBatch({"series", fixturePath("raw.avi"), "--format", "gif"}).exitCode, 2);
}

TEST(BatchStrip, ANameEndingInPngWritesTheSamePixelsAsPng)
{
    QTemporaryDir folder;
    // The list ends with an option that still lacks its value; each run appends it, so nothing may
    // be added after --pixel-format here.
    const QStringList layout = {"--scene", "3:9", "--time-lapse", "2", "--pixel-format"};
    for (const QString pixelFormat : {"0", "1"}) {
        // The mixed case in "strip.Png" is deliberate: the ending must select PNG whatever its
        // case.
        const QString bmp = folder.filePath("strip.bmp"), png = folder.filePath("strip.Png");
        ASSERT_EQ(runBatch(QStringList{"strip", fixturePath("raw.avi"), "-o", bmp} + layout + QStringList{pixelFormat}).exitCode, 0);
        ASSERT_EQ(runBatch(QStringList{"strip", fixturePath("raw.avi"), "-o", png} + layout + QStringList{pixelFormat}).exitCode, 0);
        QImageReader reader(png);
        EXPECT_EQ(reader.format(), "png");
        const QImage fromPng = reader.read();
        const QImage fromBmp = loadBmpFile(bmp).pixels();
        // Pixel format 0 must stay a palette image in the PNG too; the colour comparison below
        // would not notice if it had been widened.
        EXPECT_EQ(fromPng.format() == QImage::Format_Indexed8, pixelFormat == "0");
        EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32), fromBmp.convertToFormat(QImage::Format_RGB32));
    }
}

}  // namespace

namespace {

// The type bits of the path itself: lstat does not follow a symbolic link, so a link is reported
// as a link. A path that cannot be examined gives 0, which is no file type.
mode_t fileType(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

TEST(BatchOutput, AnOutputThatWouldDestroySomethingFailsWithStatus1AndStaysAsItWas)
{
    QTemporaryDir folder;
    const QString film = folder.filePath("film.avi");
    // The film is a copy because the commands below are told to write over it; a failure must not
    // cost the shared fixture.
    ASSERT_TRUE(QFile::copy(fixturePath("raw.avi"), film));
    const QByteArray filmBytes = fileBytes(film);
    const QString hardLink = folder.filePath("film.bmp");
    // A hard link is a second name for the same file, so comparing paths cannot reveal it, not
    // even after they are resolved.
    ASSERT_EQ(::link(QFile::encodeName(film).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString fifo = folder.filePath("pipe.bmp");
    // A plain open of a pipe for writing blocks until a reader comes, so a tool that tried it
    // would hang here until runBatch gives up.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    struct Target {
        QString name;
        const char *words;
    };
    std::vector<Target> targets = {{"/dev/null", "is not a regular file"},
                                   {fifo, "is not a regular file"},
                                   {folder.path(), "is not a regular file"},
                                   {film, "is the film being read"},
                                   {folder.path() + "/./film.avi", "is the film being read"},
                                   {hardLink, "is the film being read"}};
    const QString device = folder.filePath("device.bmp");
    // Making a device node takes privileges, so this target joins the list just where the system
    // allows it.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        targets.push_back({device, "is not a regular file"});

    for (const Target &target : targets) {
        // Taken before the runs and compared after them: a tool that put a new file in the
        // target's place would turn a pipe, device or folder into a regular file. For the film's
        // own names the type tells nothing, so its bytes are compared at the end.
        const mode_t type = fileType(target.name);
        for (const QStringList &arguments : {QStringList{"strip", film, "-o", target.name, "--scene", "0:2"},
                                             QStringList{"frame", film, "1", "-o", target.name}}) {
            const BatchRun run = runBatch(arguments);
            EXPECT_EQ(run.exitCode, 1) << qPrintable(arguments.join(' '));
            EXPECT_TRUE(run.err.contains(target.name + " " + target.words)) << qPrintable(run.err);
        }
        EXPECT_EQ(fileType(target.name), type) << qPrintable(target.name);
    }
    EXPECT_EQ(fileBytes(film), filmBytes);
}

TEST(BatchOutput, ASymbolicLinkIsWrittenThroughAndStaysALink)
{
    QTemporaryDir folder;
    const QString link = folder.filePath("latest.png");
    // The target is relative to the link's own folder, not to the working directory, and does not
    // exist yet: the tool has to create it through a dangling link.
    ASSERT_TRUE(QFile::link("strips/first.png", link));
    ASSERT_TRUE(QDir(folder.path()).mkdir("strips"));
    const BatchRun run = runBatch({"strip", fixturePath("raw.avi"), "-o", link, "--scene", "0:2"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(fileType(link), S_IFLNK);
    EXPECT_EQ(QImageReader(folder.filePath("strips/first.png")).format(), "png");
    // Hidden files are listed as well, so a temporary file left beside the result would show.
    EXPECT_EQ(QDir(folder.filePath("strips")).entryList(QDir::Files | QDir::Hidden), QStringList{"first.png"});
}

// A film that is none would be refused with status 2 once opened: status 1
// shows the output was checked before the film was even opened.
TEST(BatchOutput, AnOutputThatCannotBeCreatedIsFoundBeforeTheFilmIsRead)
{
    QTemporaryDir folder;
    const QString notAFilm = fixturePath("sound.wav");
    const QString out = folder.filePath("missing/a.bmp");
    for (const QStringList &arguments : {QStringList{"strip", notAFilm, "-o", out},
                                         QStringList{"frame", notAFilm, "0", "-o", out}}) {
        const BatchRun run = runBatch(arguments);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(arguments.join(' '));
        // The text after the colon is the reason, which is left unchecked.
        EXPECT_TRUE(run.err.contains("cannot create " + out + ": ")) << qPrintable(run.err);
    }
    // The series' first file would go where a folder is.
    ASSERT_TRUE(QDir(folder.path()).mkdir("sound-001.bmp"));
    const BatchRun series = runBatch({"series", notAFilm, "--dir", folder.path()});
    EXPECT_EQ(series.exitCode, 1) << qPrintable(series.err);
    EXPECT_TRUE(series.err.contains("sound-001.bmp is not a regular file")) << qPrintable(series.err);
}

// The picture the command writes is the engine's for the same settings,
// the whole picture by default, the same bytes on every run, time marks and all.
TEST(BatchOverlay, WritesTheEnginesPictureForTheSameSettings)
{
    QTemporaryDir folder;
    const QString film = fixturePath("moving_disc.avi");
    const QStringList common = {"overlay", film, "--scene", "2:40", "--time-lapse", "3", "--pixel-format", "1"};
    // Runs the overlay with the common settings plus the given options and returns the file's
    // bytes, empty if it cannot be read. The caller rules that out for the plain picture before
    // comparing.
    const auto written = [&](const QString &name, const QStringList &options) {
        const QString path = folder.filePath(name);
        EXPECT_EQ(runBatch(common + QStringList{"-o", path} + options).exitCode, 0) << name.toStdString();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray plain = written("plain.bmp", {"--time-marks", "0"});
    // Time marks are on unless switched off, so this picture must differ from the plain one; if it
    // did not, the comparison of repeated runs would say nothing about marks.
    const QByteArray marked = written("marked.bmp", {});
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_NE(marked, plain);
    EXPECT_EQ(written("again.bmp", {}), marked);

    MediaPlayer player;
    const FilmFacts facts = player.open(film);
    // The stepper and the picture source must be given the same player, or the capture would step
    // through one film and read its pictures from another.
    PlayerStepper stepper(player);
    CurrentFramePicture pictures(player);
    // Time marks are off in this run, so the label function can return an empty string and no font
    // is needed.
    OverlayCapture capture(stepper, pictures, LabelDrawing{[](double, int) { return QString(); }, {}});
    OverlaySettings settings;
    // The command above names no excerpt, so the engine is given the whole picture explicitly; the
    // other settings repeat the command's options and must change along with them.
    settings.sourceRect = IntRect{0, 0, facts.width, facts.height};
    settings.timeLapse = 3;
    settings.timeMarks = false;
    settings.pixelFormat = 1;
    const std::optional<StripImage> engine = capture.run(settings, captureScene(2, 40, facts.frames));
    ASSERT_TRUE(engine.has_value());
    // Encoding in memory compares whole files, header included, and not just pixels.
    EXPECT_EQ(plain, encodeBmp(*engine));
}

}  // namespace
