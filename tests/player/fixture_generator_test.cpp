// The test films and their frame codes: everything the player's tests take
// as the truth must itself be right.

#include "fixtures/FrameCode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using strobilo::fixtures::drawFrameCode;
using strobilo::fixtures::maxFrameCode;
using strobilo::fixtures::readFrameCode;

namespace {

// Encodes into memory and decodes again, so the caller gets the picture with its compression loss
// and no file is left. The expectations don't stop the test: a failed decode hands back a null
// picture, which readFrameCode reports as -1.
QImage jpegRoundTrip(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPEG", quality));
    QImage decoded;
    EXPECT_TRUE(decoded.loadFromData(bytes, "JPEG"));
    return decoded;
}

QImage codedPicture(QSize size, int n)
{
    QImage picture(size, QImage::Format_RGB32);
    drawFrameCode(picture, n);
    return picture;
}

// Every bit pattern of the 12 data bits appears across these numbers.
std::vector<int> sampleCodes()
{
    // Both ends of the range, where an error of one would show first.
    std::vector<int> codes = {0, 1, 2, maxFrameCode - 1, maxFrameCode};
    // The powers of two from 1 to 2048 each set a single data bit, so a cell that is misplaced or
    // ignored gives a wrong number. 1 and 2 come up twice, which does no harm.
    for (int bit = 0; bit < 12; ++bit)
        codes.push_back(1 << bit);
    for (int n = 3; n < maxFrameCode; n += 97)
        codes.push_back(n);
    return codes;
}

const QSize pictureSizes[] = {{160, 120}, {320, 240}, {240, 320}, {321, 241}, {800, 240}};

TEST(FrameCode, ReadsBackEveryNumberAtEverySizeAlsoAfterJpegAtQuality50)
{
    for (const QSize size : pictureSizes)
        for (const int n : sampleCodes()) {
            const QImage picture = codedPicture(size, n);
            EXPECT_EQ(readFrameCode(picture), n) << size.width() << "x" << size.height();
            EXPECT_EQ(readFrameCode(jpegRoundTrip(picture, 50)), n) << size.width() << "x" << size.height();
            // Doubling 160x120 gives 320x240 with cells twice as large. The reader is told nothing
            // but the picture, so it has to find the cells from the picture's own size.
            EXPECT_EQ(readFrameCode(picture.scaled(size * 2)), n) << "scaled " << size.width() << "x" << size.height();
        }
}

TEST(FrameCode, ReadsOnlyWhenUpright)
{
    // A portrait film stored sideways: only turning it back makes it read.
    for (const int n : sampleCodes()) {
        const QImage upright = codedPicture({240, 320}, n);
        // The loss is applied to the sideways picture, as in a stored film, so the code has to
        // survive both compression and the turn back.
        const QImage stored = jpegRoundTrip(upright.transformed(QTransform().rotate(-90)), 50);
        EXPECT_EQ(readFrameCode(stored), -1) << n;
        EXPECT_EQ(readFrameCode(stored.transformed(QTransform().rotate(90))), n);
        // A second turn the same way makes 180 degrees: the size is 240x320 again, so the right
        // shape alone must not make it read.
        EXPECT_EQ(readFrameCode(stored.transformed(QTransform().rotate(-90))), -1) << "upside down " << n;
    }
}

TEST(FrameCode, RejectsPicturesWithoutAValidCode)
{
    QImage grey(320, 240, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    EXPECT_EQ(readFrameCode(grey), -1);
    EXPECT_EQ(readFrameCode(QImage()), -1);

    // One data cell (second in the top row) flipped: the check bits no longer match.
    QImage damaged = codedPicture({320, 240}, 1234);
    // These pixels lie inside the cell only at 320x240; another picture size needs another
    // rectangle.
    const QRect insideSecondCell(55, 15, 25, 30);
    // Sampled before painting, so the fill is the opposite colour and surely flips the bit,
    // whichever value 1234 puts there.
    const bool wasBlack = qGray(damaged.pixel(insideSecondCell.center())) < 128;
    QPainter(&damaged).fillRect(insideSecondCell, wasBlack ? Qt::white : Qt::black);
    EXPECT_EQ(readFrameCode(damaged), -1);

    QImage picture(160, 120, QImage::Format_RGB32);
    EXPECT_THROW(drawFrameCode(picture, -1), std::invalid_argument);
    EXPECT_THROW(drawFrameCode(picture, maxFrameCode + 1), std::invalid_argument);
}

TEST(FrameCode, NeighbouringFramesShowMotion)
{
    const QImage first = codedPicture({320, 240}, 10);
    const QImage next = codedPicture({320, 240}, 11);
    // The codes of 10 and 11 differ anyway, so comparing whole pictures would prove nothing about
    // motion. Only rows 150 to 189 are compared.
    const QRect belowTheCode(0, 150, 320, 40);
    EXPECT_NE(first.copy(belowTheCode), next.copy(belowTheCode));
}

// A file that can't be opened gives an empty map, so the caller's check of each key fails by name.
// If a key repeats, the last value wins.
std::map<QString, QString> readInfo(const QString &path)
{
    std::map<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype colon = line.indexOf(": ");
        // "fps: 25" splits at 3 into "fps" and "25". Lines without a separator (-1) or with an
        // empty key (0) are dropped.
        if (colon > 0)
            values[line.left(colon)] = line.mid(colon + 2);
    }
    return values;
}

TEST(Fixtures, EachFilmHasItsExpectedFramesAndData)
{
    const QDir folder(QStringLiteral(STROBILO_FIXTURE_DIR));
    QFile list(folder.filePath("films.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << "build the target 'fixtures'";
    const QStringList films = QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_GE(films.size(), 11);

    for (const QString &film : films) {
        SCOPED_TRACE(film.toStdString());
        EXPECT_GT(QFileInfo(folder.filePath(film)).size(), 0);
        const QString base = folder.filePath(QFileInfo(film).completeBaseName());
        auto info = readInfo(base + ".info");
        // Counted before the lookups below, because operator[] would insert a missing key with an
        // empty value.
        for (const char *key : {"frames", "length_ms", "fps", "width", "height"})
            EXPECT_EQ(info.count(key), 1u) << key;
        const int frames = info["frames"].toInt();
        EXPECT_GT(frames, 0);
        EXPECT_GT(info["fps"].toDouble(), 0);
        EXPECT_GE(info["width"].toInt(), 160);
        EXPECT_GE(info["height"].toInt(), 120);
        // For example, 100 frames at 30 a second last 3333.33 ms, stated as 3333.
        EXPECT_EQ(info["length_ms"].toLongLong(), qRound64(frames * 1000.0 / info["fps"].toDouble()));

        QFile codesFile(base + ".frames");
        ASSERT_TRUE(codesFile.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(codesFile.readAll()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), frames);
        // Starts below the lowest code, so a first picture of 0 passes the order check.
        int previous = -1;
        for (const QString &line : lines) {
            bool number = false;
            const int code = line.toInt(&number);
            ASSERT_TRUE(number) << line.toStdString();
            // Time runs forward: a frame shows the same picture as the one
            // before it or a later one, never an earlier one.
            EXPECT_GE(code, previous);
            EXPECT_LE(code, maxFrameCode);
            previous = code;
        }
        // value() gives an empty string for an empty list, so a film without codes fails here
        // instead of reading out of range.
        EXPECT_EQ(lines.value(0), "0");
    }
}

// The generator's own command line: help and mistakes write no films, and
// least of all into a folder named after an option.
TEST(Fixtures, TheGeneratorsCommandLineWritesNothingForHelpOrAMistake)
{
    QTemporaryDir folder;
    const struct {
        QStringList arguments;
        int status;
        const char *says;
    } cases[] = {
        {{"--help"}, 0, "Usage: "},
        {{"-h"}, 0, "OUTDIR"},
        {{"--films-please", "x"}, 2, "Unknown option 'films-please'"},
        {{}, 2, "OUTDIR is missing"},
        {{"a", "b"}, 2, "unexpected argument 'b'"},
    };
    for (const auto &c : cases) {
        QProcess generator;
        // Relative output folders, even one named "--help", would land in this empty folder, where
        // the last check finds them.
        generator.setWorkingDirectory(folder.path());
        generator.start(QStringLiteral(STROBILO_FIXTURES), c.arguments);
        ASSERT_TRUE(generator.waitForFinished(60000));
        EXPECT_EQ(generator.exitCode(), c.status) << qPrintable(c.arguments.join(' '));
        // Help belongs on standard output and mistakes on standard error; text sent to the other
        // channel fails the check.
        const QString said = QString::fromUtf8(c.status == 0 ? generator.readAllStandardOutput()
                                                               : generator.readAllStandardError());
        EXPECT_TRUE(said.contains(QLatin1String(c.says))) << qPrintable(said);
        EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << qPrintable(c.arguments.join(' '));
    }
}

}  // namespace
