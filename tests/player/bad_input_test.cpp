// Files that are no film, or a damaged one: opening fails with the device
// error and leaves nothing open, or succeeds and every frame can be asked
// for without a crash or a hang. Damaged copies are made from the test films.

#include "FilmFixtures.h"
#include "FrameReading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

void expectOpenFails(const QString &path)
{
    MediaPlayer player;
    EXPECT_THROW(player.open(path), FilmError) << qPrintable(path);
    EXPECT_FALSE(player.isOpen());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_THROW(player.seek(0), FilmError);
}

// Opens what may be a damaged film; when it opens, walks it by seeks and
// steps and checks the player stays on its grid.
void exerciseIfItOpens(const QString &path, std::mt19937 &random)
{
    MediaPlayer player;
    try {
        player.open(path);
    } catch (const FilmError &) {
        EXPECT_FALSE(player.isOpen());
        return;
    }
    const int length = player.facts().frames;
    ASSERT_GT(length, 0);
    for (int i = 0; i < 8; ++i) {
        const int frame = std::uniform_int_distribution<int>(0, length)(random);
        player.seek(frame);
        EXPECT_EQ(player.position(), frame);
        EXPECT_EQ(player.currentFrame().size(), player.facts().size());
    }
    player.rewind();
    for (int i = 0; i < length / 3 + 2; ++i)
        player.step(3);
}

TEST(BadInput, FilesThatAreNoFilmFailToOpen)
{
    QTemporaryDir dir;
    std::mt19937 random(11);
    QByteArray noise(64 * 1024, '\0');
    for (char &byte : noise)
        byte = static_cast<char>(random());
    const QByteArray riffWithoutMovie = fileBytes(fixturePath("raw.avi")).left(400);

    expectOpenFails(dir.filePath("missing.avi"));
    expectOpenFails(writeFile(dir, "empty.avi", {}));
    expectOpenFails(writeFile(dir, "noise.avi", noise));
    expectOpenFails(writeFile(dir, "header-only.avi", riffWithoutMovie));
    expectOpenFails(dir.path());
    expectOpenFails(fixturePath("sound.wav"));
}

TEST(BadInput, AFilmCutInTheMiddleShowsItsFramesUpToTheCut)
{
    QTemporaryDir dir;
    for (const QString name : {"mjpeg.avi", "mpeg4_bframes.avi", "mpeg2.mpg", "matroska.mkv"}) {
        const FilmFixture film = filmFixture(name);
        const QByteArray whole = fileBytes(fixturePath(name));
        const QString path = writeFile(dir, "cut-" + name, whole.left(whole.size() * 6 / 10));
        MediaPlayer player;
        player.open(path);
        const int length = player.facts().frames;
        EXPECT_GT(length, int(film.frameCodes.size()) / 3) << qPrintable(name);
        EXPECT_LT(length, int(film.frameCodes.size())) << qPrintable(name);
        // The picture cut through may be damaged; all before it are whole.
        for (int frame = length - 3; frame >= 0; frame -= 2) {
            player.seek(frame);
            EXPECT_EQ(shownCode(player), film.frameCodes[frame]) << qPrintable(name) << " frame " << frame;
        }
    }
}

TEST(BadInput, TruncatedAndBitFlippedCopiesOfEveryFilmNeverCrashOrHang)
{
    QTemporaryDir dir;
    std::mt19937 random(2024);
    for (const FilmFixture &film : filmFixtures()) {
        const QByteArray whole = fileBytes(fixturePath(film.fileName));
        for (const int percent : {3, 20, 50, 90, 99}) {
            const QString path = writeFile(dir, "cut-" + film.fileName, whole.left(whole.size() * percent / 100));
            exerciseIfItOpens(path, random);
        }
        for (int copy = 0; copy < 4; ++copy) {
            QByteArray damaged = whole;
            for (int flip = 0; flip < 16; ++flip) {
                const int at = std::uniform_int_distribution<int>(0, damaged.size() - 1)(random);
                damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
            }
            exerciseIfItOpens(writeFile(dir, "flipped-" + film.fileName, damaged), random);
        }
    }
}

}  // namespace
