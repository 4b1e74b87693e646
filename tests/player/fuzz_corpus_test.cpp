// The fuzz target's seed corpus, as a regression table: every seed film
// opens, and each frame shows its own picture. The seeds are the small
// films of each structure the player parses itself or leans on.

#include "fixtures/FrameCode.h"
#include "player/FilmSource.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace strobilo;

namespace {

constexpr int seedPictures = 12;

QStringList filmsIn(const QString &folder)
{
    QStringList paths;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        paths << file.filePath();
    return paths;
}

TEST(FuzzCorpus, EverySeedOpensWithEachFrameShowingItsPicture)
{
    const QStringList seeds = filmsIn(QStringLiteral(STROBILO_FUZZ_DIR "/corpus"));
    // Matroska with and without cues, live WebM, MP4 plain and fragmented,
    // MOV with an edit list, transport stream, AVI, program stream.
    ASSERT_EQ(seeds.size(), 9);
    for (const QString &path : seeds) {
        SCOPED_TRACE(path.toStdString());
        FilmSource film(path);
        ASSERT_EQ(film.lengthFrames(), seedPictures);
        for (int frame = 0; frame < seedPictures; ++frame)
            EXPECT_EQ(fixtures::readFrameCode(film.frame(frame)), frame) << "frame " << frame;
        for (const int frame : {9, 2, 11, 0, 6})
            EXPECT_EQ(fixtures::readFrameCode(film.frame(frame)), frame) << "frame " << frame;
    }
}

}  // namespace
