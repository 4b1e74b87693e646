// How much of a film the player reads: seeking and stepping near the end of
// a longer MPEG program stream reads a few groups of pictures, not the film
// again from its start, and still lands on the exact frame, also where the
// stream's clock jumps; opening a longer Matroska film reads a small part
// of it.

#include "fixtures/FilmWriter.h"
#include "fixtures/FrameCode.h"
#include "player/FilmSource.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace strobilo;

namespace {

constexpr int filmPictures = 1500;

// One minute at 25 frames/s in groups of 12 pictures with B-frames: two
// recordings of half a minute joined, the clock of the second starting
// again, as recorders' program streams often come.
QString writeProgramStream(const QTemporaryDir &folder)
{
    const QString path = folder.filePath("long.mpg");
    const QString secondPath = folder.filePath("second.mpg");
    QImage picture(320, 240, QImage::Format_RGB32);
    for (const auto &[clip, first] : {std::pair{path, 0}, std::pair{secondPath, filmPictures / 2}}) {
        fixtures::FilmWriter writer(clip, {.container = "vob", .encoder = "mpeg2video", .size = picture.size(),
                                           .gopSize = 12, .maxBFrames = 2, .quantizer = 2,
                                           .muxerOptions = {{"muxrate", "4000000"}}});
        for (int n = first; n < first + filmPictures / 2; ++n) {
            fixtures::drawFrameCode(picture, n);
            writer.writePicture(picture, n - first);
        }
        writer.finish();
    }
    QFile film(path);
    QFile second(secondPath);
    EXPECT_TRUE(film.open(QIODevice::Append) && second.open(QIODevice::ReadOnly));
    film.write(second.readAll());
    return path;
}

// The program stream, written once for the tests that read it.
class ProgramStreamReading : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        path = writeProgramStream(*folder);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        fileSize = QFileInfo(path).size();
        film.emplace(path);
        ASSERT_EQ(film->lengthFrames(), filmPictures);
        afterOpening = film->bytesRead();
    }

    static inline QTemporaryDir *folder = nullptr;
    static inline QString path;
    int64_t fileSize = 0;
    std::optional<FilmSource> film;
    int64_t afterOpening = 0;
};

TEST_F(ProgramStreamReading, SeeksAndStepsNearTheEndReadLittle)
{
    // A strip of ten frames near the end, one at every tenth frame, then
    // back to frames already passed.
    const int firstFrame = filmPictures - 120;
    for (int frame = firstFrame; frame < filmPictures; frame += 10)
        ASSERT_EQ(fixtures::readFrameCode(film->frame(frame)), frame);
    for (const int frame : {filmPictures - 1, filmPictures - 60, filmPictures - 200, filmPictures - 7})
        ASSERT_EQ(fixtures::readFrameCode(film->frame(frame)), frame);
    const int64_t read = film->bytesRead() - afterOpening;
    // The frames asked for lie in the last 200 of 1500; reading from the
    // film's start again, even once, takes more than half of it.
    EXPECT_LT(read, fileSize / 4) << read << " bytes of " << fileSize;
    EXPECT_GT(read, 0);
}

TEST_F(ProgramStreamReading, ATimeLapseRunOverTheWholeFilmReadsItOnce)
{
    film->expectFrames(FrameSeries{0, 10, filmPictures - 1});
    for (int frame = 0; frame < filmPictures; frame += 10)
        ASSERT_EQ(fixtures::readFrameCode(film->frame(frame)), frame);
    film->expectFrames(std::nullopt);
    const int64_t read = film->bytesRead() - afterOpening;
    // Once through, and a little for the reading ahead of the demuxer.
    EXPECT_LT(read, fileSize + fileSize / 4) << read << " bytes of " << fileSize;
}

// A minute at 25 frames/s whose pictures carry a band of noise, so each
// takes some kilobytes as a camera's pictures do.
QString writeMatroskaFilm(const QTemporaryDir &folder)
{
    const QString path = folder.filePath("long.mkv");
    QImage picture(320, 240, QImage::Format_RGB32);
    std::mt19937 random(5);
    fixtures::FilmWriter writer(path, {.container = "matroska", .encoder = "mpeg4", .size = picture.size(),
                                       .gopSize = 25, .maxBFrames = 2, .quantizer = 2});
    for (int n = 0; n < filmPictures; ++n) {
        fixtures::drawFrameCode(picture, n);
        for (int y = picture.height() - 24; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, random());
        writer.writePicture(picture, n);
    }
    writer.finish();
    return path;
}

TEST(ReadingCost, OpeningALongerMatroskaFilmReadsASmallPartOfIt)
{
    const QTemporaryDir folder;
    const QString path = writeMatroskaFilm(folder);
    const int64_t fileSize = QFileInfo(path).size();
    FilmSource film(path);
    ASSERT_EQ(film.lengthFrames(), filmPictures);
    const int64_t read = film.bytesRead();
    // A pass reads all of it; the block headers, what probing the stream
    // reads and the packets checked at the start and the end are a few
    // percent.
    EXPECT_LT(read, fileSize / 8) << read << " bytes of " << fileSize;
    for (const int frame : {0, filmPictures / 2, filmPictures - 1})
        EXPECT_EQ(fixtures::readFrameCode(film.frame(frame)), frame);
}

}  // namespace
