// strobilo-batch info and frame, run as a user runs them.

#include "FilmFixtures.h"

#include "fixtures/FrameCode.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strobilo::testing;

namespace {

struct BatchRun {
    int exitCode;
    QString out;
    QString err;
};

BatchRun runBatch(const QStringList &arguments)
{
    QProcess process;
    process.start(STROBILO_BATCH, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(BatchTool, InfoPrintsTheFilmsMeasurementsAsItsMakerStatesThem)
{
    for (const QString name : {"mpeg2.mpg", "h264_rotated.mp4", "dropped.avi"}) {
        QFile info(fixturePath(QFileInfo(name).completeBaseName() + ".info"));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly | QIODevice::Text));
        const BatchRun run = runBatch({"info", fixturePath(name)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, QString::fromUtf8(info.readAll())) << qPrintable(name);
    }
}

TEST(BatchTool, FrameWritesThatFrameAsA24BitBmpUpToTheEndPosition)
{
    QTemporaryDir dir;
    const FilmFixture film = filmFixture("h264_rotated.mp4");
    const int length = int(film.frameCodes.size());
    for (const int frame : {0, 17, length}) {
        const QString out = dir.filePath(QString("f%1.bmp").arg(frame));
        const BatchRun run = runBatch({"frame", fixturePath(film.fileName), QString::number(frame), "-o", out});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(30);
        EXPECT_TRUE(header.startsWith("BM"));
        EXPECT_EQ(header[28], 24);
        const QImage picture(out);
        EXPECT_EQ(picture.size(), QSize(film.info["width"].toInt(), film.info["height"].toInt()));
        EXPECT_EQ(strobilo::fixtures::readFrameCode(picture), film.frameCodes[std::min(frame, length - 1)]);
    }
}

TEST(BatchTool, BadFramesAndFilmsGetAReasonAndExitStatus2)
{
    QTemporaryDir dir;
    const QString film = fixturePath("mjpeg.avi");
    const QString out = dir.filePath("x.bmp");
    const std::vector<QStringList> cases = {
        {"frame", film, "-1", "-o", out},
        {"frame", film, "51", "-o", out},
        {"frame", film, "zwei", "-o", out},
        {"frame", dir.filePath("missing.avi"), "0", "-o", out},
        {"frame", film, "0"},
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
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(out));
}

TEST(BatchTool, AFrameThatCannotBeWrittenExitsWithStatus1)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("missing-folder/x.bmp");
    const BatchRun run = runBatch({"frame", fixturePath("mjpeg.avi"), "3", "-o", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("kann nicht erstellt werden")) << qPrintable(run.err);
    EXPECT_FALSE(QFile::exists(out));
}

}  // namespace
