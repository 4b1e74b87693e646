/*
 * Checks how the numbered picture files of a film are named and found again. seriesBase takes the
 * base from the film's path, seriesFileName adds number and extension, and existingSeriesNumbers
 * reads the numbers back from a folder, accepting only exact names.
 */
#include "core/strip/SeriesNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strobilo;

// Slash, backslash and colon all end a folder part, on any platform. The folder goes first, so the
// dot in /data/v1.2/clip is not taken for an extension.
TEST(SeriesNames, BaseDropsFolderAndLastExtension)
{
    const struct {
        const char *film;
        const char *base;
    } cases[] = {
        {"sprung.avi", "sprung"},
        {"/home/anna/filme/sprung.avi", "sprung"},
        {"C:\\Filme\\sprung.avi", "sprung"},
        {"C:sprung.avi", "sprung"},
        {"my.clip.avi", "my.clip"},
        {"/data/v1.2/clip", "clip"},
        {"C:\\Filme\\Lauf", "Lauf"},
        {"noext", "noext"},
        {"mixed/a\\b:c.d.mpg", "c.d"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(seriesBase(QString::fromUtf8(c.film)), QString::fromUtf8(c.base)) << c.film;
}

TEST(SeriesNames, NumberHasAtLeastThreeDigits)
{
    EXPECT_EQ(seriesFileName(QStringLiteral("sprung"), 1), QStringLiteral("sprung-001.bmp"));
    EXPECT_EQ(seriesFileName(QStringLiteral("sprung"), 42), QStringLiteral("sprung-042.bmp"));
    EXPECT_EQ(seriesFileName(QStringLiteral("my.clip"), 999), QStringLiteral("my.clip-999.bmp"));
    EXPECT_EQ(seriesFileName(QStringLiteral("sprung"), 1000), QStringLiteral("sprung-1000.bmp"));
    EXPECT_EQ(seriesFileName(QStringLiteral("sprung"), 7, ImageFileFormat::Png), QStringLiteral("sprung-007.png"));
}

// Only the names the series itself would give count, whatever the entry is.
TEST(SeriesNames, ExistingFilesOfASeriesAreFoundByTheirExactNames)
{
    QTemporaryDir dir;
    // Near misses: wrong padding, a sign, zero, other letter case, extra characters in front.
    // a1-006.bmp would match if the brackets were read as a wildcard.
    const QStringList present = {"a[1]-001.bmp", "a[1]-1000.bmp", "a[1]-0002.bmp", "a[1]-02.bmp", "a[1]-003.BMP",
                                 "a[1]-004.png", "a[1]-+05.bmp", "a[1]-000.bmp", "a[1]-abc.bmp", "a1-006.bmp",
                                 "xa[1]-007.bmp", ".a[1]-008.bmp"};
    for (const QString &name : present) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("a[1]-009.bmp"));
    // A folder and a link to nothing occupy their names too, so 9 and 10 must be reported.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("a[1]-010.bmp")));

    EXPECT_EQ(existingSeriesNumbers(dir.path(), "a[1]", ImageFileFormat::Bmp), QList<int>({1, 9, 10, 1000}));
    EXPECT_EQ(existingSeriesNumbers(dir.path(), "a[1]", ImageFileFormat::Png), QList<int>({4}));
    EXPECT_TRUE(existingSeriesNumbers(dir.path(), "a", ImageFileFormat::Bmp).isEmpty());
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // An empty folder name means the current one. That setting belongs to the whole process, so it
    // is put back afterwards.
    EXPECT_EQ(existingSeriesNumbers({}, "a1", ImageFileFormat::Bmp), QList<int>({6}));
    QDir::setCurrent(current);
}
