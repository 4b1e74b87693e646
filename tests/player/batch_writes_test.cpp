// strobilo-batch's outputs when the disk refuses a write, and series that
// meet files of their own names.

#include "BatchRun.h"
#include "FilmFixtures.h"

#include "fixtures/FrameCode.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strobilo::testing;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hidden ones too: no temporary file may stay behind.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct WriteCase {
    const char *name;
    QStringList arguments;  // OUT stands for the file written
    const char *output;     // the file's name
};

void PrintTo(const WriteCase &c, std::ostream *out)
{
    *out << c.name;
}

class BatchFullDisk : public ::testing::TestWithParam<WriteCase> {};

// The file size limit fails a write part of the way as a full disk does,
// with no root needed; the tool inherits it from its caller, as from a
// shell's ulimit -f, and must not be ended by it. Each output is written once
// over an old file and once under a new name.
TEST_P(BatchFullDisk, ExitsWith1AndTheSystemsReasonKeepingTheOldFileAndLeavingNoNewOne)
{
    const WriteCase &c = GetParam();
    QTemporaryDir folder;
    const QString old = folder.filePath(c.output);
    writeFile(old, "the old file");
    const QStringList before = entries(folder.path());
    for (const bool overOld : {true, false}) {
        QTemporaryDir fresh;
        const QString target = overOld ? old : fresh.filePath(c.output);
        QStringList arguments = c.arguments;
        arguments.replaceInStrings(QStringLiteral("FILM"), fixturePath("raw.avi"));
        arguments.replaceInStrings(QStringLiteral("OUT"), target);
        arguments.replaceInStrings(QStringLiteral("DIR"), QFileInfo(target).absolutePath());
        const BatchRun run = runBatch(arguments, 512);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains("cannot create " + target + ": File too large")) << qPrintable(run.err);
        EXPECT_TRUE(entries(fresh.path()).isEmpty()) << qPrintable(entries(fresh.path()).join(' '));
    }
    EXPECT_EQ(fileBytes(old), QByteArray("the old file"));
    EXPECT_EQ(entries(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    CommandsAndFormats, BatchFullDisk,
    ::testing::Values(WriteCase{"FrameBmp", {"frame", "FILM", "3", "-o", "OUT"}, "frame.bmp"},
                      WriteCase{"FramePng", {"frame", "FILM", "3", "-o", "OUT"}, "frame.png"},
                      WriteCase{"StripBmpStreamed8Bit", {"strip", "FILM", "--scene", "0:4", "-o", "OUT"}, "strip.bmp"},
                      WriteCase{"StripBmpStreamed24Bit",
                                {"strip", "FILM", "--scene", "0:4", "--pixel-format", "1", "-o", "OUT"}, "strip.bmp"},
                      WriteCase{"StripPng", {"strip", "FILM", "--scene", "0:4", "-o", "OUT"}, "strip.png"},
                      WriteCase{"OverlayBmp", {"overlay", "FILM", "--scene", "0:6", "-o", "OUT"}, "overlay.bmp"},
                      WriteCase{"OverlayPng", {"overlay", "FILM", "--scene", "0:6", "-o", "OUT"}, "overlay.png"},
                      WriteCase{"SeriesBmp", {"series", "FILM", "--scene", "0:4", "--dir", "DIR", "--overwrite"},
                                "raw-001.bmp"},
                      WriteCase{"SeriesPng",
                                {"series", "FILM", "--scene", "0:4", "--dir", "DIR", "--format", "png", "--overwrite"},
                                "raw-001.png"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BatchSeries, OnAFullDiskSaysThatNoFileWasWritten)
{
    QTemporaryDir folder;
    const BatchRun run = runBatch({"series", fixturePath("raw.avi"), "--scene", "0:4", "--dir", folder.path()}, 512);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("File too large; the series stops after 0 files written")) << qPrintable(run.err);
    EXPECT_TRUE(entries(folder.path()).isEmpty());
}

// A TMPDIR that names no folder: the message says which one, not an empty
// name, and nothing is written.
TEST(BatchOverlay, ATemporaryFolderThatIsMissingIsNamed)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath("gone");
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(missing));
    // Twelve 1080p frames: more than the frames' memory holds.
    const BatchRun run = runBatch({"overlay", fixturePath("phone_1080p.mp4"), "-o", folder.filePath("o.bmp")});
    if (before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", before);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("no room for the frames' temporary file in " + missing + ": "))
        << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("(No such file or directory)")) << qPrintable(run.err);
    EXPECT_TRUE(entries(folder.path()).isEmpty());
}

QList<int> frameCodes(const QString &folder, const QStringList &names)
{
    QList<int> codes;
    for (const QString &name : names)
        codes << strobilo::fixtures::readFrameCode(QImage(QDir(folder).filePath(name)));
    return codes;
}

const QStringList SixFiles = {"raw-001.bmp", "raw-002.bmp", "raw-003.bmp",
                              "raw-004.bmp", "raw-005.bmp", "raw-006.bmp"};

// A series never mixes silently with files of its names: without
// --overwrite nothing is written; with it, exactly the new series' files
// are replaced and the older numbers left are named.
TEST(BatchSeries, FilesOfTheSeriesNamesAreReplacedOnlyWithOverwrite)
{
    QTemporaryDir folder;
    const QString film = fixturePath("raw.avi");
    const QString handMade = folder.filePath("raw-002.bmp");
    writeFile(handMade, "drawn by hand");
    BatchRun run = runBatch({"series", film, "--scene", "0:2", "--dir", folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(folder.path() + " already holds a file (raw-002.bmp) named like this series; "
                                                 "give --overwrite"))
        << qPrintable(run.err);
    EXPECT_EQ(entries(folder.path()), QStringList{"raw-002.bmp"});
    EXPECT_EQ(fileBytes(handMade), QByteArray("drawn by hand"));
    ASSERT_TRUE(QFile::remove(handMade));

    // An earlier, longer series: frames 10 to 15.
    ASSERT_EQ(runBatch({"series", film, "--scene", "10:15", "--dir", folder.path()}).exitCode, 0);
    ASSERT_EQ(entries(folder.path()), SixFiles);
    run = runBatch({"series", film, "--scene", "0:2", "--dir", folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("already holds 6 files (raw-001.bmp to raw-006.bmp)")) << qPrintable(run.err);
    EXPECT_EQ(frameCodes(folder.path(), SixFiles), QList<int>({10, 11, 12, 13, 14, 15}));

    run = runBatch({"series", film, "--scene", "0:2", "--dir", folder.path(), "--overwrite"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.startsWith("3 files raw-001.bmp to raw-003.bmp")) << qPrintable(run.out);
    EXPECT_TRUE(run.err.contains("warning: 3 files (raw-004.bmp to raw-006.bmp) of an earlier series remain in "
                                 + folder.path()))
        << qPrintable(run.err);
    EXPECT_EQ(entries(folder.path()), SixFiles);
    EXPECT_EQ(frameCodes(folder.path(), SixFiles), QList<int>({0, 1, 2, 13, 14, 15}));

    // Another format's files are no files of this series.
    EXPECT_EQ(runBatch({"series", film, "--scene", "0:0", "--dir", folder.path(), "--format", "png"}).exitCode, 0);
    EXPECT_TRUE(runBatch({"series", "--help"}).out.contains("--overwrite"));
}

TEST(BatchSeries, WithOverwriteASeriesStopsAtTheFirstFileItCannotWrite)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("raw-003.bmp"));
    const BatchRun run =
        runBatch({"series", fixturePath("raw.avi"), "--scene", "0:5", "--dir", folder.path(), "--overwrite"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(folder.filePath("raw-003.bmp")
                                 + " is not a regular file; only files are written; the series stops after 2 files "
                                   "written"))
        << qPrintable(run.err);
    EXPECT_EQ(entries(folder.path()), QStringList({"raw-001.bmp", "raw-002.bmp", "raw-003.bmp"}));
    EXPECT_EQ(frameCodes(folder.path(), {"raw-001.bmp", "raw-002.bmp"}), QList<int>({0, 1}));
}

}  // namespace
