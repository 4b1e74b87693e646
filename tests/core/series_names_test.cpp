#include "core/strip/SeriesNames.h"

#include <gtest/gtest.h>

using namespace strobilo;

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
