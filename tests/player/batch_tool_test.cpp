// strobilo-batch info and frame, run as a user runs them.

#include "BatchRun.h"
#include "FilmFixtures.h"

#include "fixtures/FrameCode.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace strobilo::testing;

namespace {

// Runs the batch tool as a separate command and judges it by exit status, standard output,
// standard error and the files it writes. What a film should give comes from its fixture: stated
// facts, picture times and the number coded into each picture, which is compared with the frame
// asked for. The statuses form a contract for scripts: 0 for success, 2 for arguments or films
// that cannot be used, 1 for an output that cannot be written. The tests share no state and can
// run in any order.
TEST(BatchTool, HelpForTheToolAndEachCommandGoesToStandardOutput)
{
    const struct {
        QStringList arguments;
        QStringList lines;  // each must appear in the help, however it is wrapped
    } cases[] = {
        {{"--help"}, {"Usage: strobilo-batch COMMAND", "info Prints", "frame Writes", "strip Makes", "series Writes", "track Measures",
                        "--version"}},
        {{"info", "--help"}, {"Usage: strobilo-batch info [options] FILM", "--frames", "variable_rate"}},
        {{"frame", "-h"}, {"Usage: strobilo-batch frame [options] FILM N", "-o <FILE>"}},
        {{"strip", "--help"},
         {"Usage: strobilo-batch strip [options] FILM", "--scene <START:END>", "--time-lapse <N>",
          "--excerpt <LEFT,TOP,RIGHT,BOTTOM>", "0 = horizontal strips, one below the other",
          "--sequence <0|1>", "--stamp-side <0|1>", "--pattern <0-3>", "--pixel-format <0|1>",
          "--back-color <RRGGBB>", "--line-spacing <N>", "--gap <N>", "--label-size <WIDTH,HEIGHT>"}},
        {{"series", "--help"}, {"Usage: strobilo-batch series [options] FILM", "--dir <FOLDER>", "--scene"}},
        {{"track", "--help"},
         {"Usage: strobilo-batch track [options] FILM", "--scene <START:END>", "--time-lapse <N>",
          "--excerpt <LEFT,TOP,RIGHT,BOTTOM>", "--threshold <T>", "--capture-fps <R>",
          "--scale <X1,Y1,X2,Y2,METRES>", "--origin <X,Y>", "--decimal-comma"}},
    };
    for (const auto &c : cases) {
        const BatchRun run = runBatch(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err);
        // simplified() turns each run of blanks and line breaks into one space, so an entry such
        // as "info Prints" is found across the column gap and across a wrapped line.
        for (const QString &line : c.lines)
            EXPECT_TRUE(run.out.simplified().contains(line)) << qPrintable(line) << " missing in\n" << qPrintable(run.out);
        EXPECT_FALSE(soundsGerman(run.out)) << qPrintable(run.out);
    }
    const BatchRun version = runBatch({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The pattern is open at its end, so a third number or a suffix after the version is accepted.
    EXPECT_TRUE(QRegularExpression("^strobilo-batch \\d+\\.\\d+").match(version.out).hasMatch()) << qPrintable(version.out);
}

// Three different obstacles must be told apart: a path that names nothing, a folder, which exists
// but cannot be read as a file, and a readable file that holds only sound.
TEST(BatchTool, FilmsThatCannotBeOpenedAreNamedWithTheReason)
{
    QTemporaryDir dir;
    const struct {
        QString film;
        const char *reason;
    } cases[] = {
        {dir.filePath("missing.avi"), "the file does not exist"},
        {dir.path(), "the file cannot be read"},
        {fixturePath("sound.wav"), "the file has no video track"},
    };
    for (const auto &c : cases) {
        const BatchRun run = runBatch({"info", c.film});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("cannot open " + c.film + ": " + c.reason)) << qPrintable(run.err);
    }
}

// The whole output is compared with the fixture's .info file plus one line, so the order of the
// lines counts and an additional line fails the test.
TEST(BatchTool, InfoPrintsTheFilmsMeasurementsAsItsMakerStatesThem)
{
    for (const QString name : {"mpeg2.mpg", "h264_rotated.mp4", "dropped.avi", "vfr_dropped.mp4"}) {
        const FilmFixture film = filmFixture(name);
        // completeBaseName() drops only the last ending: mpeg2.mpg leads to mpeg2.info.
        QFile info(fixturePath(QFileInfo(name).completeBaseName() + ".info"));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly | QIODevice::Text));
        const BatchRun run = runBatch({"info", fixturePath(name)});
        EXPECT_EQ(run.exitCode, 0);
        // The test films carry no recording rate of their own: it is the frame rate.
        EXPECT_EQ(run.out, QString::fromUtf8(info.readAll()) + "capture_fps: " + film.info["fps"] + "\n")
            << qPrintable(name);
    }
}

// Films as phones and cameras make them: intervals that vary with pictures
// lost, a short last picture, NTSC's rate, a clock that jumps. Each picture
// is one frame, listed with its own time.
TEST(BatchTool, InfoListsEveryFrameWithItsPicturesOwnTime)
{
    // "no" is expected where the intervals are regular apart from a single irregularity, such as a
    // short last picture or a jump of the clock.
    const struct {
        const char *name;
        const char *variableRate;
    } cases[] = {{"vfr_dropped.mp4", "yes"}, {"vfr_dropped_vp9.mkv", "yes"}, {"short_last.mp4", "no"},
                 {"matroska_ntsc.mkv", "no"}, {"joined.ts", "no"}};
    // Frame number, a tab, then the time with exactly six decimals and nothing after it.
    const QRegularExpression frameLine("^(\\d+)\t(\\d+\\.\\d{6})$");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FilmFixture film = filmFixture(c.name);
        const BatchRun run = runBatch({"info", fixturePath(c.name), "--frames"});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        // Without SkipEmptyParts the final line break would yield an empty entry and make the
        // count of frames one too large.
        QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_TRUE(lines.contains(QString("variable_rate: ") + c.variableRate)) << qPrintable(run.out);
        EXPECT_TRUE(lines.contains("frames: " + film.info["frames"])) << qPrintable(run.out);
        // The facts come first and hold no tab, so everything before the first line with a tab is
        // dropped. If no frame is listed, all lines go and the count below fails.
        lines.erase(lines.begin(), std::find_if(lines.begin(), lines.end(), [](const QString &line) {
                        return line.contains('\t');
                    }));
        // Pictures carry their running number: frame n is picture n.
        ASSERT_EQ(lines.size(), film.info["frames"].toInt());
        // Must stop the test on a mismatch, because the loop uses the line number as an index into
        // the fixture's codes.
        ASSERT_EQ(film.frameCodes.size(), std::size_t(lines.size()));
        for (int frame = 0; frame < lines.size(); ++frame) {
            const QRegularExpressionMatch match = frameLine.match(lines[frame]);
            ASSERT_TRUE(match.hasMatch()) << qPrintable(lines[frame]);
            EXPECT_EQ(match.captured(1).toInt(), frame);
            EXPECT_EQ(film.frameCodes[frame], frame);
            // One millisecond of tolerance allows for times that the fixture and the tool round
            // differently.
            EXPECT_NEAR(match.captured(2).toDouble(), film.frameTimes[frame], 0.001) << "frame " << frame;
        }
    }
}

TEST(BatchTool, FrameWritesThatFrameAsA24BitBmpUpToTheEndPosition)
{
    QTemporaryDir dir;
    const FilmFixture film = filmFixture("h264_rotated.mp4");
    const int length = int(film.frameCodes.size());
    // The first picture, one in the middle, and the end position, which lies one past the last
    // picture and is still accepted.
    for (const int frame : {0, 17, length}) {
        const QString out = dir.filePath(QString("f%1.bmp").arg(frame));
        const BatchRun run = runBatch({"frame", fixturePath(film.fileName), QString::number(frame), "-o", out});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A BMP has a 14-byte file header followed by the info header, whose bits per pixel stand
        // 14 bytes in. Offset 28 is the low byte of that number, so 30 bytes are enough.
        const QByteArray header = file.read(30);
        EXPECT_TRUE(header.startsWith("BM"));
        EXPECT_EQ(header[28], 24);
        const QImage picture(out);
        EXPECT_EQ(picture.size(), QSize(film.info["width"].toInt(), film.info["height"].toInt()));
        // The end position shows the last picture: with 50 pictures, frame 50 must carry the code
        // of picture 49, while frames 0 and 17 carry their own.
        EXPECT_EQ(strobilo::fixtures::readFrameCode(picture), film.frameCodes[std::min(frame, length - 1)]);
    }
}

TEST(BatchTool, BadFramesAndFilmsGetAReasonAndExitStatus2)
{
    QTemporaryDir dir;
    const QString film = fixturePath("mjpeg.avi");
    const QString out = dir.filePath("x.bmp");
    // In turn: numbers before the start and past the end position, a word for a number, a missing
    // film, no output, the output given twice, one argument too many, unusable films for info,
    // info without a film, an unknown command and no command at all.
    const std::vector<QStringList> cases = {
        {"frame", film, "-1", "-o", out},
        {"frame", film, "51", "-o", out},
        {"frame", film, "zwei", "-o", out},
        {"frame", dir.filePath("missing.avi"), "0", "-o", out},
        {"frame", film, "0"},
        {"frame", film, "0", "-o", out, "-o", out},
        {"frame", film, "0", "1", "-o", out},
        {"info", fixturePath("sound.wav")},
        {"info", dir.filePath("missing.avi")},
        {"info"},
        {"thumbnail", film},
        {},
    };
    for (const QStringList &arguments : cases) {
        const BatchRun run = runBatch(arguments);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(arguments.join(' '));
        EXPECT_FALSE(run.err.trimmed().isEmpty());
        EXPECT_FALSE(soundsGerman(run.err)) << qPrintable(run.err);
        // A reason belongs on standard error alone, so a script that reads standard output never
        // takes it for a result.
        EXPECT_TRUE(run.out.isEmpty());
    }
    // One check after the loop is enough, since every case that names an output names this one.
    EXPECT_FALSE(QFile::exists(out));
}

// Film and frame are valid here, so the failure lies with the output alone and gives status 1
// rather than 2.
TEST(BatchTool, AFrameThatCannotBeWrittenExitsWithStatus1)
{
    QTemporaryDir dir;
    // The parent folder does not exist, and the tool must report that rather than create it.
    const QString out = dir.filePath("missing-folder/x.bmp");
    const BatchRun run = runBatch({"frame", fixturePath("mjpeg.avi"), "3", "-o", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("cannot create " + out)) << qPrintable(run.err);
    EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
